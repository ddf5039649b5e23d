#pragma once
// The circle family (base type 1040): what points and lines built on a circle need
// of it. Its rotation angle is the plane object's GetAngle().

#include "plane/PgObject.h"

class CPgPoint;

class CPgCircle : public CPgObject {
public:
    using CPgObject::CPgObject;

    int GetTypeCode() const override { return TC_CIRCLE; }
    int GetBaseTypeCode() const override { return TC_CIRCLE; }

    // The centre point object (owned or a parent); null only in damaged data.
    virtual CPgPoint* GetCenterPoint() const = 0;
    // Radius in document units.
    virtual int GetRadius() const = 0;
};
