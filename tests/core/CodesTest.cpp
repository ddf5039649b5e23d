/*
 * Pins the integers behind the journal operations, child drag kinds and interaction states. Each
 * test walks a table that pairs an enumerator with a literal number, so a changed value fails
 * under a trace naming the expected code. Journal operations take the longer way through a real
 * journal, which writes a record and reads its first integer back; the other two are converted
 * directly.
 */
#include "core/InteractionState.h"
#include "core/JournalOps.h"
#include "core/UndoJournal.h"

#include <gtest/gtest.h>

#include <utility>

// Records start with these numbers and --dump prints the state: a renumbered code
// would replay a record as another operation or change the dump.
TEST(Codes, JournalOperationsKeepTheirStoredNumbers)
{
    const std::pair<JournalOp, int> ops[] = {
        {JournalOp::Create, 1},     {JournalOp::Delete, 10}, {JournalOp::Selection, 20}, {JournalOp::Nudge, 30},
        {JournalOp::Move, 40},      {JournalOp::ChildDrag, 50}, {JournalOp::Reshape, 60}, {JournalOp::Rotate, 70},
        {JournalOp::Properties, 80}, {JournalOp::Paste, 90}, {JournalOp::Merge, 100},
    };
    for (const auto& [op, code] : ops) {
        SCOPED_TRACE(code);
        CUndoJournal journal;
        journal.BeginUndoRecord(op);
        // Rewinds so that the read below starts at the first integer of the record, which has to
        // be the operation code.
        journal.UndoStream().Seek(0);
        EXPECT_EQ(journal.ReadUndoInt(), code);
        EXPECT_EQ(ToJournalOp(code), op);
        EXPECT_TRUE(IsOneOf(code, {JournalOp::Create, op}));
        // With Create alone in the list the other ten operations must be refused: 10 for Delete
        // matches the list above but not this one.
        EXPECT_EQ(IsOneOf(code, {JournalOp::Create}), op == JournalOp::Create);
    }
}

TEST(Codes, ChildDragsKeepTheirNumbersAndHandTheChildItsOperation)
{
    const std::pair<ChildDragOp, int> ops[] = {{ChildDragOp::Move, 0}, {ChildDragOp::Reshape, 1}, {ChildDragOp::Rotate, 2}};
    for (const auto& [op, code] : ops) {
        SCOPED_TRACE(code);
        EXPECT_EQ(ToCode(op), code);
        EXPECT_EQ(ToChildDragOp(code), op);
    }
    // A move replays from its points; the other two go through the child's hooks.
    EXPECT_EQ(ChildHookOp(ChildDragOp::Reshape), JournalOp::Reshape);
    EXPECT_EQ(ChildHookOp(ChildDragOp::Rotate), JournalOp::Rotate);
}

TEST(Codes, InteractionStatesKeepTheirNumbersAndKinds)
{
    // No row sets both flags, and Idle, Selected and Waiting set neither, so a new state needs a
    // decision on both predicates.
    struct Case {
        InteractionState state;
        int code;
        bool toolArmed;
        bool drag;
    };
    const Case cases[] = {
        {InteractionState::Idle, 0, false, false},          {InteractionState::Selected, 1, false, false},
        {InteractionState::DrawTool, 2, true, false},       {InteractionState::Waiting, 3, false, false},
        {InteractionState::CoordSystemTool, 4, true, false}, {InteractionState::Moving, 5, false, true},
        {InteractionState::Reshaping, 6, false, true},      {InteractionState::ChildDrag, 7, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ToCode(c.state), c.code);
        EXPECT_EQ(IsToolArmedState(c.state), c.toolArmed);
        EXPECT_EQ(IsDragState(c.state), c.drag);
    }
}
