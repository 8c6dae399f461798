/*
 * Tables are built and laid out in a fixed order. While markup is read, columns come first, then
 * rows and their cells, each cell fixing its starting column from the cells before it and those
 * spanning down from above. Horizontal placement runs table, then each row, then its cells: the
 * table turns weights into pixel ranges and a fresh occupancy grid, each row advances currentRow
 * and resets currentColumn, and each cell claims the first free grid slots. Measuring sizes rows
 * by their single-row cells and then reconciles row-spanning cells with the rows they cover.
 */
#include "renderer/tables.h"

#include "renderer/markup.h"
#include "renderer/pages.h"
#include "xml/element.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace folvane;

namespace {

const std::u16string kTableClass = u"table";
const std::u16string kRowClass = u"trow";
const std::u16string kCellClass = u"tcell";

} // namespace

// --- TTableFramework ---------------------------------------------------------------------------

TTableFramework::TTableFramework(TDocItem* parent, ItemType type, const std::u16string& presetClass)
    : TDocBlock(parent, type, presetClass) {
    cellpadding = NewProperty<TScalarProperty>("cellpadding", 0.0, kUnitPx);
    cellpaddingTop = NewProperty<TScalarProperty>("cellpadding-top", 0.0, kUnitPx);
    cellpaddingLeft = NewProperty<TScalarProperty>("cellpadding-left", 0.0, kUnitPx);
    cellpaddingBottom = NewProperty<TScalarProperty>("cellpadding-bottom", 0.0, kUnitPx);
    cellpaddingRight = NewProperty<TScalarProperty>("cellpadding-right", 0.0, kUnitPx);
    cellborder = NewProperty<TScalarProperty>("cellborder", 0.0, kUnitPx);
    cellborderTop = NewProperty<TScalarProperty>("cellborder-top", 0.0, kUnitPx);
    cellborderLeft = NewProperty<TScalarProperty>("cellborder-left", 0.0, kUnitPx);
    cellborderBottom = NewProperty<TScalarProperty>("cellborder-bottom", 0.0, kUnitPx);
    cellborderRight = NewProperty<TScalarProperty>("cellborder-right", 0.0, kUnitPx);
    for (TScalarProperty* side :
         {cellpaddingTop, cellpaddingLeft, cellpaddingBottom, cellpaddingRight})
        FollowProperty(side, cellpadding);
    for (TScalarProperty* side : {cellborderTop, cellborderLeft, cellborderBottom, cellborderRight})
        FollowProperty(side, cellborder);
}

// --- Columns -----------------------------------------------------------------------------------

TTableColParams::TTableColParams()
    : width(std::make_unique<TScalarProperty>(TPropertyName("width"), 0.0, kUnitPercent)),
      textalign(std::make_unique<TConstantProperty>(TPropertyName("textalign"), uint32_t{kLeft})) {}

// Reading stops at the first column AddColumn refuses. Columns must be read before the rows' cells
// exist: a row takes no more cells than there are columns, and a cell takes its column's alignment
// when constructed.
void ReadTableColumns(const XMLElement* columns, TTable* table) {
    for (int i = 0; i < columns->GetChildElementCount(); ++i) {
        const XMLElement* col = columns->GetChildElements()[i];
        if (!col || ElementName(col) != "col") continue;
        TTableColParams* column = table->AddColumn();
        if (!column) return;
        column->width->ReadXML(col);
        column->textalign->ReadXML(col);
    }
}

// --- TTable ------------------------------------------------------------------------------------

TTable::TTable(TDocItem* parent) : TTableFramework(parent, kTypeTable, kTableClass) {}

TRenderableItem* TTable::AddBlock(int32_t type) {
    // A row's index is the number of rows before it, so rows are numbered 0, 1, 2 in the order
    // added.
    if (type != kTypeRow || GetItemCount() >= kMaxRows) return nullptr;
    return AppendChild(std::make_unique<TTableRow>(this, GetItemCount()));
}

TRenderableItem* TTable::AddContent(int32_t) {
    return nullptr;
}

TTableColParams* TTable::AddColumn() {
    if (GetColumnCount() >= kMaxColumns) return nullptr;
    columns_.push_back(std::make_unique<TTableColParams>());
    return columns_.back().get();
}

TTableColParams* TTable::GetColumn(int index) const {
    if (index < 0 || index >= GetColumnCount()) return nullptr;
    return columns_[static_cast<std::size_t>(index)].get();
}

int TTable::GetColumnCount() const {
    return static_cast<int>(columns_.size());
}

void TTable::AllocateGrid() {
    // Rebuilt on every horizontal pass so slots claimed in an earlier pass are cleared; indexed
    // grid_[column][row].
    FreeGrid();
    grid_.assign(columns_.size(),
                 std::vector<uint8_t>(static_cast<std::size_t>(GetItemCount()), 0));
}

void TTable::FreeGrid() {
    grid_.clear();
}

bool TTable::IsCellOccupied(int column, int row) const {
    if (column < 0 || row < 0 || column >= static_cast<int>(grid_.size())) return true;
    const std::vector<uint8_t>& rows = grid_[static_cast<std::size_t>(column)];
    if (row >= static_cast<int>(rows.size())) return true;
    return rows[static_cast<std::size_t>(row)] != 0;
}

void TTable::SetCellOccupied(int column, int row, bool flag) {
    if (column < 0 || row < 0 || column >= static_cast<int>(grid_.size())) return;
    std::vector<uint8_t>& rows = grid_[static_cast<std::size_t>(column)];
    if (row < static_cast<int>(rows.size())) rows[static_cast<std::size_t>(row)] = flag ? 1 : 0;
}

int TTable::GetSpanningCellCount() const {
    return static_cast<int>(spanningCells_.size());
}

TTableCell* TTable::GetSpanningCell(int index) const {
    if (index < 0 || index >= GetSpanningCellCount()) return nullptr;
    return spanningCells_[static_cast<std::size_t>(index)];
}

void TTable::AddSpanningCell(TTableCell* cell) {
    // Registering a cell twice is a no-op; the vector keeps first-registration order, which
    // SpanningCellsOver and TTableRow::GetNeededHeight rely on being by row.
    if (listedSpanningCells_.insert(cell).second) spanningCells_.push_back(cell);
}

// Incremental for rows asked in non-decreasing order: cells from rows above are appended from
// where the last call stopped, and an earlier row starts over. Cells whose span has ended are then
// dropped: row 1 with rowspan 3 covers rows 2 and 3 and is gone at row 4, since 1 + 3 <= 4.
const std::vector<TTable::TCellOver>& TTable::SpanningCellsOver(int row) {
    if (row < cellsOverRow_) {
        cellsOver_.clear();
        spanningCellsSeen_ = 0;
    }
    const bool sameRow = row == cellsOverRow_;
    cellsOverRow_ = row;
    const std::size_t listed = cellsOver_.size();
    for (; spanningCellsSeen_ < spanningCells_.size(); ++spanningCellsSeen_) {
        const TTableCell* cell = spanningCells_[spanningCellsSeen_];
        if (cell->RowIndex() >= row) break;
        if (cell->GetColumnIndex() < kMaxColumns)
            cellsOver_.push_back({cell->GetColumnIndex(), cell});
    }
    if (sameRow && cellsOver_.size() == listed) return cellsOver_;
    // A cell that ends above this row ends above every later one.
    std::erase_if(cellsOver_, [row](const TCellOver& over) {
        return int64_t{over.cell->RowIndex()} + over.cell->Rowspan() <= row;
    });
    return cellsOver_;
}

void TTable::PlaceHorizontally() {
    TDocBlock::PlaceHorizontally();
    if (columns_.empty()) return;
    // The widths are relative weights whatever their unit. A negative weight counts as none, and
    // columns that weigh nothing together share the width equally.
    double sum = 0;
    for (const auto& column : columns_)
        sum += std::max(0.0, column->width->RawValue());
    for (const auto& column : columns_) {
        double weight = std::max(0.0, column->width->RawValue());
        // Weights 2, 1, 1 become 50, 25, 25; three zero weights give 33.3 each. These are what the
        // loop below reads back, and a second pass normalises them to the same values.
        column->width->SetValue(sum > 0 ? weight / sum * 100 : 100.0 / columns_.size());
    }
    win::RECT content = GetContentRect();
    double w = static_cast<double>(content.right) - content.left + 1;
    int32_t x = content.left;
    // Each right edge comes from the share of the columns to its right, so rounding never
    // accumulates and the last column ends at the content's right edge. Content 0..99 with 50, 25,
    // 25 gives trunc(100 - 50.5) = 49, trunc(100 - 25.5) = 74 and 99.
    for (std::size_t r = 0; r < columns_.size(); ++r) {
        double rest = 0;
        for (std::size_t k = r + 1; k < columns_.size(); ++k)
            rest += columns_[k]->width->RawValue();
        columns_[r]->left = x;
        columns_[r]->right = TruncToInt(content.left + w - (w * rest / 100 + 0.5));
        x = columns_[r]->right + 1;
    }
    // Must follow the column ranges and precede the rows' placement; currentRow -1 becomes 0 when
    // the first row places itself.
    AllocateGrid();
    currentRow = -1;
}

int32_t TTable::Measure() {
    absolute = IsAbsolute();
    double sum = 0;
    for (int i = 0; i < GetItemCount(); ++i)
        if (TRenderableItem* row = GetItem(i)) sum += row->Measure();

    // Rows only grow, and a cell only grows to the rows it spans, so the rounds end once no
    // row grows; a fraction of a pixel that cannot be spread grows none.
    const int rowCount = GetItemCount();
    bool changed = true;
    while (changed) {
        changed = false;
        for (TTableCell* s : spanningCells_) {
            if (!s->IsPlaced() || s->GetTable() != this) continue;
            const int r = s->RowIndex();
            const int end =
                static_cast<int>(std::min<int64_t>(rowCount, int64_t{r} + s->Rowspan()));
            double rowsHeight = 0;
            for (int k = r; k < end; ++k)
                rowsHeight = std::trunc(rowsHeight + std::trunc(GetItem(k)->height->GetValue()));
            const double cellHeight = s->height->GetValue();
            if (rowsHeight > cellHeight) {
                s->height->SetValue(rowsHeight);
                s->Measure();
                changed = true;
            } else if (rowsHeight < cellHeight) {
                // The cell's excess is dealt out row by row, each row taking the rounded average
                // still owed and the last the floored remainder: 10 over three rows gives 3, 4, 3.
                // The other cells of a grown row grow with it.
                const double d = cellHeight - rowsHeight;
                double given = 0;
                for (int k = r; k < end; ++k) {
                    const int left = end - k;
                    const double portion =
                        left == 1 ? std::floor(d - given) : std::floor((d - given) / left + 0.5);
                    if (portion <= 0) continue;
                    given += portion;
                    TRenderableItem* row = GetItem(k);
                    const double before = row->height->GetValue();
                    row->height->SetValue(before + portion);
                    for (int c = 0; c < row->GetItemCount(); ++c) {
                        TRenderableItem* cell = row->GetItem(c);
                        if (cell != s) cell->height->SetValue(cell->height->GetValue() + portion);
                    }
                    sum = std::trunc(sum + portion);
                    // Heights far beyond any page may be too coarse to take a few pixels more.
                    if (row->height->GetValue() != before) changed = true;
                }
            }
        }
    }

    // The table's height only grows: rows plus its own padding and border set a minimum.
    int32_t d = TruncToInt(paddingBottom->GetValue() + paddingTop->GetValue() +
                           borderTop->GetValue() + borderBottom->GetValue() + sum);
    if (height->GetValue() < d) height->SetValue(d);
    LoadBackgroundImage(TruncToInt(width->GetValue()), TruncToInt(height->GetValue()));
    CollectAbsoluteChildren();
    return GetOuterHeight();
}

// --- TTableRow ---------------------------------------------------------------------------------

TTableRow::TTableRow(TTable* table, int index)
    : TTableFramework(table, kTypeRow, kRowClass), table_(table), rowIndex_(index) {
    // A row is never broken across pages; it copies the table's cell spacing to hand on to its
    // cells.
    decorate = false;
    breakable->SetCode(kOff);
    cellpadding->Assign(*table->cellpadding);
    cellpaddingTop->Assign(*table->cellpaddingTop);
    cellpaddingLeft->Assign(*table->cellpaddingLeft);
    cellpaddingBottom->Assign(*table->cellpaddingBottom);
    cellpaddingRight->Assign(*table->cellpaddingRight);
    cellborder->Assign(*table->cellborder);
    cellborderTop->Assign(*table->cellborderTop);
    cellborderLeft->Assign(*table->cellborderLeft);
    cellborderBottom->Assign(*table->cellborderBottom);
    cellborderRight->Assign(*table->cellborderRight);
}

TRenderableItem* TTableRow::AddBlock(int32_t type) {
    if (type != kTypeCell || GetItemCount() >= table_->GetColumnCount()) return nullptr;
    return AppendChild(std::make_unique<TTableCell>(this));
}

TRenderableItem* TTableRow::AddContent(int32_t) {
    return nullptr;
}

// The top is provisional, since Render resets it from the page cursor. Resetting currentColumn and
// advancing currentRow is what lets the following cells find their grid row.
void TTableRow::PlaceHorizontally() {
    margin->SetValue(0);
    border->SetValue(0);
    padding->SetValue(0);
    win::RECT content = table_->GetContentRect();
    left->SetValue(content.left);
    width->SetValue(static_cast<double>(content.right) - content.left + 1);
    top->SetValue(content.top);
    table_->currentColumn = 0;
    table_->currentRow += 1;
}

// Only single-row cells decide the row's height; spanning cells are reconciled in TTable::Measure.
// Single-row cells are then stretched to the row and their contents placed again.
int32_t TTableRow::Measure() {
    absolute = IsAbsolute();
    int32_t m = 0;
    for (int i = 0; i < GetItemCount(); ++i) {
        auto* cell = static_cast<TTableCell*>(GetItem(i));
        int32_t h = cell->Measure();
        if (cell->Rowspan() == 1) m = std::max(m, h);
    }
    if (height->GetValue() < m) height->SetValue(m);
    for (int i = 0; i < GetItemCount(); ++i) {
        auto* cell = static_cast<TTableCell*>(GetItem(i));
        if (cell->Rowspan() != 1) continue;
        cell->height->SetValue(height->GetValue());
        cell->PlaceChildrenVertically();
    }
    int32_t least = TruncToInt(m + paddingTop->GetValue() + paddingBottom->GetValue() +
                               borderTop->GetValue() + borderBottom->GetValue());
    if (height->GetValue() < least) height->SetValue(least);
    CollectAbsoluteChildren();
    return TruncToInt(height->GetValue());
}

int32_t TTableRow::GetNeededHeight() {
    int32_t needed = TruncToInt(height->GetValue());
    // Asked for every row on every page, so the spanning cells of this row are found by halving:
    // they are listed in reading order and form one run. A row without cells has none.
    if (GetItemCount() == 0) return needed;
    const int row = rowIndex_;
    int low = 0;
    int high = table_->GetSpanningCellCount();
    // Lower-bound search: spanning cells in rows 0, 0, 2, 5 and row 2 give low = 2; the scan then
    // takes only this row's run.
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (table_->GetSpanningCell(middle)->RowIndex() < row)
            low = middle + 1;
        else
            high = middle;
    }
    for (int i = low; i < table_->GetSpanningCellCount(); ++i) {
        TTableCell* cell = table_->GetSpanningCell(i);
        if (cell->RowIndex() != row) break;
        if (cell->GetRow() == this) needed = std::max(needed, TruncToInt(cell->height->GetValue()));
    }
    return needed;
}

// Zero means no fit; the room is inclusive and 64-bit, so top 100 and limit 199 leave 100.
int32_t TTableRow::FitHeight(int32_t top, int32_t limit) {
    if (static_cast<int64_t>(limit) - top + 1 < GetNeededHeight()) return 0;
    return TruncToInt(height->GetValue());
}

bool TTableRow::Render(TRenderPass* pass) {
    // breakState is 0 before the first try, 1 once tried, 2 when finished or left out.
    if (breakState == 2) return true;
    if (breakState == 0) {
        breakState = 1;
        nextChild = 0;
    } else if (IsTooTallForPage()) {
        // Retried on a fresh page and still taller than it: the row is left out.
        breakState = 2;
        return false;
    }
    TPage* page = GetPage();
    if (!page) return true;
    page->breakKind = kAutomaticBreak;
    bool draw = pass ? pass->drawing : true;
    page->cursor += valignOffset;
    top->SetValue(page->cursor + marginTop->GetValue());
    int32_t a = GetRemainingHeight();
    int64_t room = static_cast<int64_t>(page->GetContentBottom()) - page->cursor + 1;
    // A row taller than an empty page is laid out there when the page insists, so that the job
    // moves on; its cells then take the forced fit with it.
    bool forced = (room < a || room < GetNeededHeight()) && !absolute;
    if (forced && !page->ForcingFit()) return false;
    TPage::ForcedItem forcedItem(page, forced);
    consumedHeight = a;
    if (draw) {
        int32_t y = page->cursor;
        // The cursor is reset after every cell so cells sit side by side at the row's top;
        // nextChild records progress.
        for (int i = nextChild; i < GetItemCount(); ++i) {
            nextChild = i;
            if (TRenderableItem* cell = GetItem(i)) cell->Render(pass);
            page->cursor = y;
        }
    }
    page->cursor += a;
    // Rows repeating on every page return to 0 so the next page lays them out again.
    breakState = RepeatsOnEveryPage() ? 0 : 2;
    return true;
}

// --- TTableCell --------------------------------------------------------------------------------

TTableCell::TTableCell(TTableRow* row)
    : TDocBlock(row, kTypeCell, kCellClass), table_(row->GetTable()), row_(row),
      rowIndex_(row->RowIndex()) {
    breakable->SetCode(kOff);
    colspan = NewProperty<TScalarProperty>("colspan", 1.0, kUnitPx);
    rowspan = NewProperty<TScalarProperty>("rowspan", 1.0, kUnitPx);
    for (TScalarProperty* span : {colspan, rowspan}) {
        span->SetRounded(true);
        span->SetResolvable(false);
    }
    padding->Assign(*row->cellpadding);
    paddingTop->Assign(*row->cellpaddingTop);
    paddingLeft->Assign(*row->cellpaddingLeft);
    paddingBottom->Assign(*row->cellpaddingBottom);
    paddingRight->Assign(*row->cellpaddingRight);
    border->Assign(*row->cellborder);
    borderTop->Assign(*row->cellborderTop);
    borderLeft->Assign(*row->cellborderLeft);
    borderBottom->Assign(*row->cellborderBottom);
    borderRight->Assign(*row->cellborderRight);
    // Cells before this one are complete, so the index found now is the cell's for good.
    columnIndex_ = ComputeColumnIndex();
    if (TTableColParams* column = table_->GetColumn(columnIndex_))
        textalign->Assign(*column->textalign);
}

int TTableCell::ComputeColumnIndex() {
    // The cell is not yet among its row's children: the one before it is the row's last.
    if (int count = row_->GetItemCount(); count > 0) {
        auto* before = static_cast<TTableCell*>(row_->GetItem(count - 1));
        // The previous cell's columnsBefore_ plus its colspan, in 64 bits so huge spans cannot
        // overflow.
        columnsBefore_ = before->columnsBefore_ + before->Colspan();
    }
    // The index only grows: once it reaches the columns a table can have, the cell takes no
    // column's settings whatever comes after, and it stops there. So the cells spanning down
    // from beyond those columns never count, and a cell under thousands of spanning cells stops
    // looking once that many of them have counted.
    int64_t i = columnsBefore_;
    // Each cell spanning down that starts at or left of the running index pushes it one column
    // right: a rowspan-2 cell at column 0 of row 0 moves row 1's first cell to column 1.
    for (const TTable::TCellOver& over : table_->SpanningCellsOver(rowIndex_)) {
        if (i >= TTable::kMaxColumns) break;
        if (over.column <= i) ++i;
    }
    return static_cast<int>(std::min<int64_t>(i, TTable::kMaxColumns));
}

void TTableCell::ReadXML(const XMLElement* element) {
    TDocBlock::ReadXML(element);
    // A span of less than one cell would place the cell before its own column.
    for (TScalarProperty* span : {colspan, rowspan})
        if (span->GetValue() < 1) span->SetValue(1);
    if (Rowspan() > 1) table_->AddSpanningCell(this);
}

void TTableCell::PlaceHorizontally() {
    placed_ = false;
    margin->SetValue(0);
    top->SetValue(row_->top->GetValue());
    const int lastColumn = table_->GetColumnCount() - 1;
    const int lastRow = table_->GetItemCount() - 1;
    int c = table_->currentColumn;
    const int r = table_->currentRow;
    if (c > lastColumn || r > lastRow || c < 0 || r < 0) {
        width->SetValue(0);
        return;
    }
    // Slots taken by earlier cells or cells spanning down are skipped; a full row leaves the cell
    // unplaced.
    while (table_->IsCellOccupied(c, r)) {
        if (++c > lastColumn) {
            width->SetValue(0);
            return;
        }
    }
    // Spans are cut to the free run and the remaining rows, overwriting the read values, so later
    // Rowspan calls see the clipped span.
    int e = c;
    while (e < lastColumn && !table_->IsCellOccupied(e + 1, r))
        ++e;
    if (Colspan() > e - c + 1) colspan->SetValue(e - c + 1);
    if (Rowspan() > lastRow - r + 1) rowspan->SetValue(lastRow - r + 1);
    for (int x = c; x < c + Colspan(); ++x)
        for (int y = r; y < r + Rowspan(); ++y)
            table_->SetCellOccupied(x, y, true);
    // Columns 50..74 and 75..99 give a cell at column 1 spanning 2 a left of 50 and a width of 99
    // - 50 + 1 = 50.
    left->SetValue(table_->GetColumn(c)->left);
    width->SetValue(static_cast<double>(table_->GetColumn(c + Colspan() - 1)->right) -
                    left->GetValue() + 1);
    table_->currentColumn = c + Colspan();
    placed_ = true;
}
