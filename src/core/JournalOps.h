#pragma once
// Journal operation codes. A record starts with one; the objects' journal hooks
// are called with one to say which part of their state goes in or comes out.
// The values are stored in the journal streams: never renumber them.

#include <cstdint>
#include <initializer_list>

enum class JournalOp : std::int32_t {
    Create = 1,      // something was made; redo needs the full state
    Delete = 10,     // something was deleted; undo needs the full state
    Selection = 20,  // never a record: the selection written at the start of one
    Nudge = 30,      // arrow keys moved the selection
    Move = 40,       // the selection dragged by its frame
    ChildDrag = 50,  // a child dragged inside its figure (a ChildDragOp follows)
    Reshape = 60,    // a handle dragged: top-level frames, or a child's geometry
    Rotate = 70,     // a child turned about its pivot
    Properties = 80, // a property sheet confirmed: attributes
    Paste = 90,      // containers pasted from the clipboard
    Merge = 100,     // figures grouped into one
};

// The object hooks take the code as a plain integer.
constexpr std::int32_t ToCode(JournalOp op) { return static_cast<std::int32_t>(op); }
constexpr JournalOp ToJournalOp(std::int32_t code) { return static_cast<JournalOp>(code); }

// Whether a hook's code names one of the operations.
constexpr bool IsOneOf(std::int32_t code, std::initializer_list<JournalOp> ops)
{
    for (JournalOp op : ops)
        if (ToCode(op) == code)
            return true;
    return false;
}

// What a child-drag record of a figure replays.
enum class ChildDragOp : std::int32_t {
    Move = 0,    // press and release points of the selected children
    Reshape = 1, // the first selected child's geometry
    Rotate = 2,  // the first selected child's rotation
};

constexpr std::int32_t ToCode(ChildDragOp op) { return static_cast<std::int32_t>(op); }
constexpr ChildDragOp ToChildDragOp(std::int32_t code) { return static_cast<ChildDragOp>(code); }

// The hook operation a reshaping or rotating child drag hands to the child.
constexpr JournalOp ChildHookOp(ChildDragOp op) { return op == ChildDragOp::Reshape ? JournalOp::Reshape : JournalOp::Rotate; }

// A count read from a record is never taken beyond this, so a damaged record
// cannot make a replay run on for ever.
constexpr int kMaxRecordCount = 1000000;
