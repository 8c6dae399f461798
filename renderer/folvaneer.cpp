/*
 * Holds one renderer's parsed markup, its document tree, and its own copy of the render settings
 * and page-saving options. The setters store each value locally and also pass it on to the live
 * document when one exists. Paginate, Render and RenderRange first copy settings_ over the static
 * TDocument::Settings(), which every renderer shares, so the renderer that drew last decides what
 * the shared settings hold. The usual order of calls is LoadXML, BuildTree, then Paginate or
 * Render.
 */
#include "renderer/folvaneer.h"

#include "renderer/markup.h"
#include "renderer/pages.h"
#include "xml/document.h"

TFolvaneer::TFolvaneer() = default;
TFolvaneer::~TFolvaneer() = default;

// Writes the shared settings only while a document exists. Without one, the next push from
// settings_ carries the value.
void TFolvaneer::SetCanvas(win::HDC canvas) {
    settings_.canvas = canvas;
    if (document_) TDocument::Settings().canvas = canvas;
}

void TFolvaneer::SetDevice(win::HDC device) {
    settings_.device = device;
    if (document_) TDocument::Settings().device = device;
}

std::u16string TFolvaneer::GetDocTitle() const {
    return document_ ? document_->title : u"";
}

void TFolvaneer::SetSavePagesToFiles(bool save) {
    saveToFiles_ = save;
    if (document_) document_->saveToFiles = save;
}

void TFolvaneer::SetPageFileFormat(uint32_t format) {
    pageFileFormat_ = format;
    if (document_) document_->pageFileFormat = format;
}

void TFolvaneer::SetPageSaveDir(const std::string& dir) {
    saveDir_ = dir;
    if (document_) document_->saveDir = dir;
}

std::string TFolvaneer::GetSavedPagesFile(int index) const {
    return document_ ? document_->GetSavedPagesFile(index) : "";
}

int TFolvaneer::GetSavedPagesFileCount() const {
    return document_ ? document_->GetSavedPagesFileCount() : 0;
}

int TFolvaneer::GetPageCount() const {
    return document_ ? document_->GetPhysicalPageCount() : 0;
}

// Overwrites the shared settings in full even without a document. The per-document fields go only
// to an existing document.
void TFolvaneer::PushSettings() {
    TDocument::Settings() = settings_;
    if (!document_) return;
    document_->imageBufferMode = imageBufferMode_;
    document_->givenImageBuffer = imageBuffer_;
    document_->pageBreakFunction = pageBreakFunction_;
    document_->saveToFiles = saveToFiles_;
    document_->pageFileFormat = pageFileFormat_;
    document_->saveDir = saveDir_;
}

void TFolvaneer::SetImageBuffer(CImageBuffer* buffer) {
    imageBuffer_ = buffer;
    if (document_) document_->givenImageBuffer = buffer;
}

void TFolvaneer::SetImageBufferMode(int32_t mode) {
    imageBufferMode_ = mode;
    if (document_) document_->imageBufferMode = mode;
}

// Page 0 is the first page. Without a document or a page the result is 0, and the length is
// truncated to whole pixels.
int32_t TFolvaneer::GetFirstPageWidth() const {
    TPage* page = document_ ? document_->GetPage(0) : nullptr;
    return page ? folvane::TruncToInt(page->width->GetValue()) : 0;
}

int32_t TFolvaneer::GetFirstPageHeight() const {
    TPage* page = document_ ? document_->GetPage(0) : nullptr;
    return page ? folvane::TruncToInt(page->height->GetValue()) : 0;
}

// Unlike the canvas and device, these write the shared settings even without a document. The
// values hold only until a Paginate or Render of any renderer copies its own settings_ over them.
void TFolvaneer::SetResolution(uint32_t resolution) {
    settings_.resolution = resolution;
    TDocument::Settings().resolution = resolution;
}

void TFolvaneer::SetPhysicalWidth(uint32_t width) {
    settings_.physicalWidth = width;
    TDocument::Settings().physicalWidth = width;
}

void TFolvaneer::SetPhysicalHeight(uint32_t height) {
    settings_.physicalHeight = height;
    TDocument::Settings().physicalHeight = height;
}

// !(scale > 0) also turns away NaN, so the scale stays positive. For example, 0 or -1.5 leave it
// unchanged.
void TFolvaneer::SetScale(double scale) {
    if (!(scale > 0)) return;
    settings_.scale = scale;
    TDocument::Settings().scale = scale;
}

void TFolvaneer::SetPageBreakFunction(PageBreakFunction function) {
    pageBreakFunction_ = function;
    if (document_) document_->pageBreakFunction = function;
}

// The copy adds the terminator the caller's buffer need not have, and a null text parses as empty.
// markup_ is replaced only on success, so a failed load keeps the older markup and its tree.
bool TFolvaneer::LoadXML(const char* text, std::size_t length) {
    std::string copy(text ? text : "", text ? length : 0);
    auto parsed = std::make_unique<XML>(copy.c_str(), 1);
    if (parsed->ParseStatus() == XML::kUnterminated || !parsed->CheckIntegrity()) return false;
    markup_ = std::move(parsed);
    return true;
}

bool TFolvaneer::BuildTree() {
    // A markup without the document frame keeps the old tree.
    if (!markup_ || !HasDocumentFrame(*markup_)) return false;
    // The old tree goes first: a new document numbers the nodes from 1 again.
    document_.reset();
    document_ = BuildDocument(*markup_, this);
    return document_ != nullptr;
}

// Pushes what PushSettings pushes except the save flag, file format and directory, which the
// document keeps as they are.
void TFolvaneer::Paginate(bool countPages) {
    if (!document_) return;
    TDocument::Settings() = settings_;
    document_->imageBufferMode = imageBufferMode_;
    document_->givenImageBuffer = imageBuffer_;
    document_->pageBreakFunction = pageBreakFunction_;
    document_->Paginate(countPages);
}

void TFolvaneer::Render() {
    if (!document_) return;
    PushSettings();
    document_->Render();
}

// With no document or no pages, or with a zero or reversed range, everything is drawn. A bound
// past the end is clamped: with 5 pages, 3..9 draws 3..5 and 7..9 draws 5..5.
void TFolvaneer::RenderRange(uint32_t first, uint32_t last) {
    if (!document_ || first == 0 || last == 0 || last < first ||
        document_->GetPhysicalPageCount() == 0) {
        Render();
        return;
    }
    uint32_t count = static_cast<uint32_t>(document_->GetPhysicalPageCount());
    if (first > count) first = count;
    if (last > count) last = count;
    PushSettings();
    document_->RenderRange(static_cast<int32_t>(first), static_cast<int32_t>(last));
}

// Drops only the tree. The parsed markup and all settings remain, so BuildTree can rebuild without
// a new LoadXML.
void TFolvaneer::Reset() {
    document_.reset();
}
