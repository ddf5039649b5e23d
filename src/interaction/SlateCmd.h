#pragma once
// The command target of the drawing tools of one drawing. It arms tools, runs
// constructions from the selection, and answers whether each command is enabled or
// checked. It keeps nothing of its own: the armed tool is the document's, so every
// window on a drawing sees the same one and a target can be made wherever a
// command arrives.

#include <QByteArray>
#include <QString>

class CSlateBase;
class CSlateDoc;

class CSlateCmd {
public:
    explicit CSlateCmd(CSlateDoc* doc) : m_pDoc(doc) {}

    bool IsArmed() const;
    void Disarm();
    CSlateDoc* GetDocument() const { return m_pDoc; }

    // Command routing: whether the id is one of this target's commands, whether it
    // is enabled and checked now, and running it (false when not ours or disabled).
    bool HasCommand(int id) const;
    bool IsEnabled(int id) const;
    bool IsChecked(int id) const;
    bool OnCommand(int id);

    // Drawing and click tools: arm, or disarm when chosen again.
    void ArmTool(int id);
    // Immediate and waiting constructions: disarm when chosen again, else run.
    void RunConstruction(int id);
    // Makes what the tool makes (a new container for drawing tools) and returns the
    // top-level object concerned, or null.
    CSlateBase* RunTool(int id, int x = 0, int y = 0);

    // Edit commands on the clipboard (the window moves the bytes): Copy and Cut
    // take the selected containers; they and Paste wait while a gesture holds the
    // mouse.
    bool CanCopy() const;
    // Cut's second half, once the containers are on the clipboard: deletes what the
    // Delete key deletes, as one step, whatever the state (a construction waiting
    // for its click is given up first). False when nothing was deleted.
    bool DeleteSelection();
    // Pastes a clipboard block whole or not at all; a construction waiting for its
    // click is given up and an armed tool disarmed, as the pasted containers are
    // selected. False, and nothing changed, when the block does not read.
    bool Paste(const QByteArray& block);

    // The title of the regular-polygon sheet.
    static QString PolygonSheetTitle();

private:
    struct Command; // one row of the command table
    static const Command* Find(int id);
    // Whether what the command makes exists in this program.
    static bool IsBuilt(const Command& c);
    // The enable rule of the table, whether or not the command's objects exist yet.
    bool RuleHolds(const Command& c) const;
    bool RuleHolds(int id) const;
    // A press-drag-release is under way: commands that change the document wait.
    bool GestureInProgress() const;
    // Only closed records count: a construction record left open is not a step.
    bool HasUndoStep() const;
    // A construction that waited for its click and was superseded leaves nothing.
    void DropPendingRecord();
    // A container whose creation ended is no longer being created.
    void ForgetFinishedCreation();
    void DisarmToIdle();
    // Makes `id` the armed tool; false when it was armed already (it is now disarmed).
    bool TakeTool(int id);
    CSlateBase* NewTopLevel(int typeCode);
    CSlateBase* RunConstructionTool(const Command& c);
    // The Mark dialog on the drawing's mark settings (not in serial mode), the mark,
    // then the next default letter.
    void MarkCommand(int id);
    // The regular-polygon sheet: OK arms the tool with its sides and turn.
    void PolygonSheet(int id);
    void Rotate();
    void Group();

    // Tests read the rules of commands whose objects are not built yet.
    friend class SlateCmdTest;

    CSlateDoc* m_pDoc;
};
