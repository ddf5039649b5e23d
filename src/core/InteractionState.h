#pragma once
// The state of the mouse machine, kept with the drawing so every window on it
// shares one. The numbers show in --dump output: never renumber them.

#include <cstdint>

enum class InteractionState : std::int32_t {
    Idle = 0,            // nothing selected, no tool
    Selected = 1,        // a selection is present
    DrawTool = 2,        // a drawing tool is armed (press-drag-release makes a figure)
    Waiting = 3,         // a construction waits for its click
    CoordSystemTool = 4, // the coordinate-system tool is armed
    Moving = 5,          // the selection is dragged by its frame
    Reshaping = 6,       // a handle is dragged
    ChildDrag = 7,       // a child is dragged inside its container
};

constexpr std::int32_t ToCode(InteractionState s) { return static_cast<std::int32_t>(s); }

// A drawing tool of either kind is armed.
constexpr bool IsToolArmedState(InteractionState s)
{
    return s == InteractionState::DrawTool || s == InteractionState::CoordSystemTool;
}

// The button went down on the selection and is still held.
constexpr bool IsDragState(InteractionState s)
{
    return s == InteractionState::Moving || s == InteractionState::Reshaping || s == InteractionState::ChildDrag;
}
