#pragma once
// Every file the program writes goes through here: the new contents are written whole
// to a file of their own beside the target, and only once every byte is on the disk
// does that file take the target's name. A save that fails at any point leaves the old
// file as it was and says why, in words.

#include <QByteArrayView>
#include <QString>

// The steps of a save, in order.
enum class SaveStep {
    Check,      // the target and its folder looked at
    Create,     // the new file made beside the target
    Write,      // the bytes written
    Sync,       // the new file flushed to the disk
    Close,      // the new file closed
    Rename,     // the new file given the target's name
    SyncFolder, // the folder's new entry flushed to the disk
};

struct SaveFailure {
    SaveStep step = SaveStep::Check;
    int error = 0;        // errno as the system reported it
    bool existed = false; // a file was at the target before the save
};

// Writes `bytes` as the whole contents of the file at `path` and replaces what was
// there in one step. The target keeps its permissions (a new file gets the usual ones);
// a link keeps pointing where it did and the file it names is replaced. A read-only
// file, a folder or a device at `path` is refused. False on any failure, with
// `message` (when given) saying what happened to the file: until the rename nothing of
// the old file has changed and no new file is left behind.
bool SaveWholeFile(const QString& path, QByteArrayView bytes, QString* message = nullptr,
                   SaveFailure* failure = nullptr);

// The words for a failed save of `path`, as SaveWholeFile gives them.
QString SaveFailureMessage(const SaveFailure& failure, const QString& path);

// For tests: a function asked before each step; a non-zero errno it returns is taken
// as the system's answer at that step. Null (the default) asks nothing.
using SaveFaultHook = int (*)(SaveStep step);
void SetSaveFaultHook(SaveFaultHook hook);
