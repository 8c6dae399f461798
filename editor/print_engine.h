// Printing and previewing finished renderer markup: the one parameter record that
// every job hands to the renderer, the page-break procedures of printing and preview, and the
// progress hook that lets a job be cancelled.
#pragma once

#include "editor/main_window.h"
#include "platform/vcl_string_list.h"
#include "renderer/folvane_records.h"

class TPrintPreviewWnd;
class TPreviewProgressWnd;

namespace Printing {

// Shared by every print and preview job and by the open preview window; each job sets the
// fields it needs and leaves the others as the last job left them.
extern FOLVANE RenderParams;

// The program's one preview window (used when a caller passes none) and its progress window;
// start-up sets them. Without a progress window, progress is never shown.
void SetProgramWindows(TPrintPreviewWnd* preview, TPreviewProgressWnd* progress);
TPrintPreviewWnd* ProgramPreviewWindow();

// True when the job was drawn to the end and closed; false without a printer, when the
// renderer refuses the markup, or when the job was cancelled (then it is aborted).
bool PrintDocument(vcl::TStringList& markup, bool showProgress);

// The preview window's modal result (1 print, 2 close), or 2 when nothing was shown. The window
// keeps `markup` as its script: its Printer button writes the new markup into that same list.
int PreviewDocument(vcl::TStringList& markup, bool showProgress, TPrintPreviewWnd* window = nullptr,
                    bool precise = false);

} // namespace Printing

// The main window's print and preview commands, through the engine and the program's preview
// window, which may rewrite the markup for new paper.
class TPrintEngineJobs : public TPrintJobs {
public:
    bool PrintDocument(vcl::TStringList& markup, bool showProgress) override;
    int PreviewDocument(vcl::TStringList& markup, bool showProgress,
                        const std::function<void(vcl::TStringList&)>& pageSizeChange) override;
};
