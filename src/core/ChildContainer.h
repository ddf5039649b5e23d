#pragma once
// A top-level object that holds children of its own (a plane figure, a coordinate
// system). The document selects, finds and deletes children through these
// operations; they come after the base table.

#include "core/SlateBase.h"

#include <vector>

class CChildContainer : public CSlateBase {
public:
    using CSlateBase::CSlateBase;

    bool IsContainer() const override { return true; }

    // The child the last HitTest found (HIT_PART).
    virtual CSlateBase* GetHitChild() const = 0;
    virtual bool IsChildSelected(const CSlateBase* child) const = 0;
    virtual void SelectChild(CSlateBase* child) = 0;
    virtual void DeselectChild(CSlateBase* child) = 0;
    // Selected children in the order they were selected.
    virtual const std::vector<CSlateBase*>& GetSelectedChildren() const = 0;
    // A child or an owned part of a child with this identifier, or null.
    virtual CSlateBase* FindById(int id) const = 0;
    virtual int GetChildCount() const = 0;
    // Removes and deletes the child and everything built on it; false if not held.
    virtual bool RemoveWithDependents(CSlateBase* child) = 0;
    // Interaction mode of a plane figure; other containers have none.
    virtual void SetMode(int) {}
};
