// The root object of a document, keeping its undo and redo history: changes are collected as
// actions in groups, each group carrying the caller's action id and undone or redone whole.
#pragma once

#include "Kembrel/Commons/data_object.h"
#include "Kembrel/Commons/undo.h"

namespace kembrel {

class TKembrelProject : public TBasicDataObject {
public:
    static constexpr std::int32_t DefaultLimit = 10;

    explicit TKembrelProject(std::uint16_t typeId);
    // Frees the history (and an open group) before the objects its actions point at.
    ~TKembrelProject() override;

    TKembrelProject* GetProject() override { return this; }
    TKembrelProject* AsProject() override { return this; }

    virtual TUndoGroup* NewUndoGroup() { return new TUndoGroup; }
    virtual void TrimUndoStack();
    virtual void TrimRedoStack();
    virtual int GetUndoCount() const { return UndoStack.getCount(); }
    virtual int GetRedoCount() const { return RedoStack.getCount(); }
    // Negative limits count as 0.
    virtual void SetUndoLimit(int limit);
    virtual int GetUndoLimit() const { return UndoLimit; }
    virtual void SetRedoLimit(int limit);
    virtual int GetRedoLimit() const { return RedoLimit; }
    virtual void BeginUndoGroup(std::int32_t actionId);
    // None while recording is suspended; opens a group of id 0 when none is open.
    virtual TUndoAction* NewUndoAction();
    // An action in a group of its own, already closed, for the caller to fill; none when the
    // undo limit leaves no room for the group.
    virtual TUndoAction* NewSingleUndoAction(std::int32_t actionId);
    virtual void SuspendUndo();
    virtual void ResumeUndo();
    virtual void DiscardUndoGroup();
    virtual void EndUndoGroup();
    virtual bool IsUndoGroupOpen() const { return OpenGroup != nullptr; }
    virtual bool Undo(std::int32_t& actionId);
    virtual bool Redo(std::int32_t& actionId);

    CommonContainer<TUndoGroup> UndoStack;
    CommonContainer<TUndoGroup> RedoStack;
    TUndoGroup* OpenGroup = nullptr;
    bool Suspended = false;
    std::int32_t UndoLimit = DefaultLimit;
    std::int32_t RedoLimit = DefaultLimit;
};

} // namespace kembrel
