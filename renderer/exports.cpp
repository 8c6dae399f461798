// The library's C interface: a table of renderers addressed by handle, the page-break adapter
// between the page drawing code and the caller's procedure, and the node queries.
#include "renderer/exports.h"

#include "picture/cache.h"
#include "platform/gdi.h"
#include "renderer/folvaneer.h"
#include "renderer/items.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// One record per handle; it owns the renderer and the page-break procedure installed for it.
struct TObjectRecord {
    std::unique_ptr<TFolvaneer> renderer;
    PAGEBREAKPROC pageBreakProc = nullptr;
    // The directory handed to the procedure: a copy it may read but not reach the library with.
    std::string procSaveDir;
};

// Handles are indexes; a freed slot stays empty so that handles are never reused.
std::vector<std::unique_ptr<TObjectRecord>>& Table() {
    // Slot N is handle N. The table only grows, for the life of the process.
    static std::vector<std::unique_ptr<TObjectRecord>> table;
    return table;
}

// Set while a job lays out or draws. The page-break procedure runs inside a job; what it could
// do to any renderer's markup or tree (or start another job over the shared render settings)
// would pull the tree from under the running job, so such calls are refused meanwhile.
bool jobRunning = false;

// Sets the flag for one job and clears it on any exit from the scope. Jobs are never nested,
// because every job entry point refuses while the flag is set.
struct JobScope {
    JobScope() { jobRunning = true; }
    ~JobScope() { jobRunning = false; }
};

TObjectRecord* Lookup(uint32_t handle) {
    auto& table = Table();
    // A handle past the table, or a slot already freed, answers null.
    if (handle >= table.size()) return nullptr;
    return table[handle].get();
}

void CopyOut8(const std::string& text, char* buffer, uint32_t size) {
    if (size == 0 || !buffer) return;
    // The whole buffer is zeroed, and at most size-1 bytes are copied, so the result always ends
    // in a zero. Example: size 4 with "pages" gives "pag".
    std::memset(buffer, 0, size);
    std::memcpy(buffer, text.data(), std::min<std::size_t>(text.size(), size - 1));
}

bool PageBreakThunk(TPageBreakStruct& params) {
    auto& table = Table();
    // The renderer is found by a linear scan, and its index is handed to the procedure as its
    // handle.
    for (std::size_t i = 0; i < table.size(); ++i) {
        TObjectRecord* record = table[i].get();
        if (!record || record->renderer.get() != params.renderer) continue;
        // With no record or no procedure, the page drawing code gets false.
        if (!record->pageBreakProc) return false;
        // Stored in the record so that the pointer given to the procedure stays valid for the
        // whole call.
        record->procSaveDir = params.saveDir;
        PAGEBREAKPARAMS out{};
        out.hCanvas = params.canvas;
        out.bSavePagesToFiles = params.saveToFiles ? 1 : 0;
        out.bPageFileFormat = params.pageFileFormat;
        out.lpPageSaveDir = record->procSaveDir.c_str();
        out.uRendObj = static_cast<uint32_t>(i);
        uint8_t result = record->pageBreakProc(&out);
        params.canvas = out.hCanvas;
        params.saveToFiles = out.bSavePagesToFiles != 0;
        params.pageFileFormat = out.bPageFileFormat;
        // A null directory from the procedure keeps the one already set.
        if (out.lpPageSaveDir) params.saveDir = out.lpPageSaveDir;
        return result != 0;
    }
    return false;
}

void InstallPageBreakProc(TObjectRecord& record, PAGEBREAKPROC proc) {
    record.pageBreakProc = proc;
    // Installing a null procedure also removes the adapter from the renderer.
    record.renderer->SetPageBreakFunction(proc ? &PageBreakThunk : nullptr);
}

void TakeDrawingFields(TFolvaneer& renderer, const FOLVANE& params) {
    // Every job copies in all five drawing fields from the caller's structure.
    renderer.SetCanvas(params.hCanvas);
    renderer.SetDevice(params.hDevice);
    renderer.SetResolution(params.uResolution);
    renderer.SetPhysicalWidth(params.uPhysicalWidth);
    renderer.SetPhysicalHeight(params.uPhysicalHeight);
}

TRenderableItem* RenderableNode(uint32_t rendIndex, uint32_t nodeId) {
    if (!Lookup(rendIndex)) return nullptr;
    // The renderer handle only has to name a live record, because node ids come from the one
    // process-wide registry. A node that is not renderable answers null.
    return dynamic_cast<TRenderableItem*>(folvane::FindNode(nodeId));
}

std::string Lower(std::string text) {
    // Only ASCII capitals are lowered; every other byte is left as it is.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

CImageBuffer& SharedImageBuffer() {
    static CImageBuffer buffer;
    // One buffer shared by every renderer, set up once on first use. Its capacity is 104857600,
    // which is 100 × 1024 × 1024, and it keeps unused entries rather than purging them.
    static bool configured = [] {
        buffer.SetPurgeUnused(false);
        buffer.SetCapacity(104857600);
        return true;
    }();
    (void)configured;
    return buffer;
}

uint32_t STDCALL Folvane_CreateObject() {
    // Creating a renderer is not refused while a job runs. Its handle is the index of the new last
    // slot.
    auto record = std::make_unique<TObjectRecord>();
    record->renderer = std::make_unique<TFolvaneer>();
    record->renderer->SetImageBuffer(&SharedImageBuffer());
    record->renderer->SetImageBufferMode(0);
    Table().push_back(std::move(record));
    return static_cast<uint32_t>(Table().size() - 1);
}

uint32_t STDCALL Folvane_FreeObject(uint32_t ARendIndex) {
    if (jobRunning || !Lookup(ARendIndex)) return 0;
    // The slot is left empty, so the handle is never reused.
    Table()[ARendIndex].reset();
    return 1;
}

uint8_t STDCALL Folvane_LoadXML(uint32_t ARendIndex, FOLVANE* AFolvane) {
    TObjectRecord* record = Lookup(ARendIndex);
    if (jobRunning || !record || !AFolvane) return 0;
    // A null buffer is accepted only with a size of 0 or less.
    if (!AFolvane->lpXMLBuffer && AFolvane->nXMLBufferSize > 0) return 0;
    return record->renderer->LoadXML(AFolvane->lpXMLBuffer, AFolvane->nXMLBufferSize) ? 1 : 0;
}

uint8_t STDCALL Folvane_BuildTree(uint32_t ARendIndex, FOLVANE*) {
    TObjectRecord* record = Lookup(ARendIndex);
    // The structure argument is not read.
    if (jobRunning || !record) return 0;
    return record->renderer->BuildTree() ? 1 : 0;
}

uint8_t STDCALL Folvane_Paginate(uint32_t ARendIndex, FOLVANE* AFolvane) {
    TObjectRecord* record = Lookup(ARendIndex);
    if (jobRunning || !record || !AFolvane) return 0;
    // The drawing fields and the procedure are set before the job flag goes up. The answer is 1
    // whatever Paginate does.
    TakeDrawingFields(*record->renderer, *AFolvane);
    InstallPageBreakProc(*record, AFolvane->lpPageBreakProc);
    JobScope job;
    record->renderer->Paginate(AFolvane->bCountPages != 0);
    return 1;
}

uint8_t STDCALL Folvane_Render(uint32_t ARendIndex, FOLVANE* AFolvane) {
    TObjectRecord* record = Lookup(ARendIndex);
    if (jobRunning || !record || !AFolvane) return 0;
    TakeDrawingFields(*record->renderer, *AFolvane);
    record->renderer->SetSavePagesToFiles(AFolvane->bSavePagesToFiles != 0);
    record->renderer->SetPageFileFormat(AFolvane->bPageFileFormat);
    // Without a directory in the structure, the one from an earlier call stays.
    if (AFolvane->lpPageSaveDir) record->renderer->SetPageSaveDir(AFolvane->lpPageSaveDir);
    InstallPageBreakProc(*record, AFolvane->lpPageBreakProc);
    JobScope job;
    record->renderer->Render();
    return 1;
}

uint8_t STDCALL Folvane_RenderRange(uint32_t ARendIndex, FOLVANE* AFolvane) {
    TObjectRecord* record = Lookup(ARendIndex);
    if (jobRunning || !record || !AFolvane) return 0;
    TakeDrawingFields(*record->renderer, *AFolvane);
    record->renderer->SetSavePagesToFiles(AFolvane->bSavePagesToFiles != 0);
    record->renderer->SetPageFileFormat(AFolvane->bPageFileFormat);
    // Unlike Folvane_Render, the directory is taken only when pages are being saved to files.
    if (AFolvane->lpPageSaveDir && AFolvane->bSavePagesToFiles)
        record->renderer->SetPageSaveDir(AFolvane->lpPageSaveDir);
    InstallPageBreakProc(*record, AFolvane->lpPageBreakProc);
    JobScope job;
    record->renderer->RenderRange(AFolvane->uFirstPage, AFolvane->uLastPage);
    return 1;
}

uint32_t STDCALL Folvane_Reset(uint32_t ARendIndex) {
    TObjectRecord* record = Lookup(ARendIndex);
    if (jobRunning || !record) return 0;
    record->renderer->Reset();
    return 1;
}

uint32_t STDCALL Folvane_GetSavedPagesFileCount(uint32_t ARendIndex) {
    // The queries below are not refused during a job, so the page-break procedure may call them.
    TObjectRecord* record = Lookup(ARendIndex);
    return record ? static_cast<uint32_t>(record->renderer->GetSavedPagesFileCount()) : 0;
}

uint8_t STDCALL Folvane_GetSavedPagesFiles(uint32_t ARendIndex, uint32_t AFileIndex, char* ABuffer,
                                           uint32_t ABufSize) {
    TObjectRecord* record = Lookup(ARendIndex);
    if (!record || !ABuffer || ABufSize == 0) return 0;
    // An index above the int range answers empty, as any out-of-range index does, and the call
    // still answers 1.
    std::string name = AFileIndex <= 0x7FFFFFFF
                           ? record->renderer->GetSavedPagesFile(static_cast<int>(AFileIndex))
                           : std::string();
    CopyOut8(name, ABuffer, ABufSize);
    return 1;
}

uint8_t STDCALL Folvane_GetDocTitle(uint32_t ARendIndex, char16_t* ABuffer, uint32_t ABufSize) {
    TObjectRecord* record = Lookup(ARendIndex);
    if (!record || !ABuffer || ABufSize == 0) return 0;
    std::u16string title = record->renderer->GetDocTitle();
    // The buffer is zeroed, and the title is copied in UTF-16 units, cut to ABufSize-1 units so it
    // always ends in a zero.
    std::fill(ABuffer, ABuffer + ABufSize, u'\0');
    std::copy_n(title.data(), std::min<std::size_t>(title.size(), ABufSize - 1), ABuffer);
    return 1;
}

uint32_t STDCALL Folvane_GetPageCount(uint32_t ARendIndex) {
    TObjectRecord* record = Lookup(ARendIndex);
    return record ? static_cast<uint32_t>(record->renderer->GetPageCount()) : 0;
}

void STDCALL Folvane_SetScale(uint32_t ARendIndex, double AScale) {
    // The scale may be set even while a job runs.
    if (TObjectRecord* record = Lookup(ARendIndex)) record->renderer->SetScale(AScale);
}

uint32_t STDCALL Folvane_GetChildNodeCount(uint32_t uRendIndex, uint32_t uNodeId) {
    if (!Lookup(uRendIndex)) return 0;
    TDocItem* item = folvane::FindNode(uNodeId);
    return item ? static_cast<uint32_t>(item->GetChildCount()) : 0;
}

uint32_t STDCALL Folvane_GetChildNodes(uint32_t uRendIndex, uint32_t uNodeId, uint32_t nIndex) {
    if (!Lookup(uRendIndex)) return 0;
    TDocItem* item = folvane::FindNode(uNodeId);
    // Answers the child's node id, or 0 for an unknown node or an index past its children.
    if (!item || nIndex >= static_cast<uint32_t>(item->GetChildCount())) return 0;
    return item->GetChild(static_cast<int>(nIndex))->NodeId();
}

uint32_t STDCALL Folvane_GetNodeType(uint32_t uRendIndex, uint32_t uNodeId) {
    if (!Lookup(uRendIndex)) return 0;
    TDocItem* item = folvane::FindNode(uNodeId);
    return item ? static_cast<uint32_t>(item->TypeCode()) : 0;
}

uint32_t STDCALL Folvane_GetPropertyCount(uint32_t uRendIndex, uint32_t uNodeId) {
    TRenderableItem* item = RenderableNode(uRendIndex, uNodeId);
    return item ? static_cast<uint32_t>(item->GetPropertyCount()) : 0;
}

void STDCALL Folvane_GetPropertyName(uint32_t uRendIndex, uint32_t uNodeId, uint32_t nIndex,
                                     char* lpBuffer, uint32_t nBufferSize) {
    // The buffer is emptied first, so a failed lookup leaves an empty string.
    if (lpBuffer && nBufferSize != 0) lpBuffer[0] = 0;
    TRenderableItem* item = RenderableNode(uRendIndex, uNodeId);
    if (!item || nIndex >= static_cast<uint32_t>(item->GetPropertyCount())) return;
    CopyOut8(std::string(item->GetProperty(static_cast<int>(nIndex))->Name()), lpBuffer,
             nBufferSize);
}

void STDCALL Folvane_GetPropertyValue(uint32_t uRendIndex, uint32_t uNodeId, uint32_t nIndex,
                                      char* lpBuffer, uint32_t nBufferSize) {
    if (lpBuffer && nBufferSize != 0) lpBuffer[0] = 0;
    TRenderableItem* item = RenderableNode(uRendIndex, uNodeId);
    if (!item || nIndex >= static_cast<uint32_t>(item->GetPropertyCount())) return;
    CopyOut8(item->GetProperty(static_cast<int>(nIndex))->ToText(), lpBuffer, nBufferSize);
}

int32_t STDCALL Folvane_FindPropertyIndex(uint32_t uRendIndex, uint32_t uNodeId,
                                          const char* lpName) {
    // Names are compared in lower case (ASCII only), and the first match wins. The answer is -1
    // for a null name, a node that is not renderable or no match.
    if (!lpName) return -1;
    TRenderableItem* item = RenderableNode(uRendIndex, uNodeId);
    if (!item) return -1;
    std::string wanted = Lower(lpName);
    for (int i = 0; i < item->GetPropertyCount(); ++i)
        if (Lower(std::string(item->GetProperty(i)->Name())) == wanted) return i;
    return -1;
}
