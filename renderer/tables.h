// Tables: a grid of block cells in rows. Column widths are relative weights, cells may span
// columns and rows, a row grows to its tallest cell and a cell spanning rows that is taller than
// them spreads the difference over them. A table breaks between pages only at row boundaries.
#pragma once

#include "renderer/blocks.h"

#include <memory>
#include <unordered_set>
#include <vector>

class TTableCell;

// The cell spacing that tables hand to their rows and rows to their cells.
class TTableFramework : public TDocBlock {
public:
    TTableFramework(TDocItem* parent, folvane::ItemType type, const std::u16string& presetClass);

    TScalarProperty* cellpadding;
    TScalarProperty* cellpaddingTop;
    TScalarProperty* cellpaddingLeft;
    TScalarProperty* cellpaddingBottom;
    TScalarProperty* cellpaddingRight;
    TScalarProperty* cellborder;
    TScalarProperty* cellborderTop;
    TScalarProperty* cellborderLeft;
    TScalarProperty* cellborderBottom;
    TScalarProperty* cellborderRight;
};

// One column of a table, read from a `col` element.
struct TTableColParams {
    TTableColParams();

    std::unique_ptr<TScalarProperty> width;
    std::unique_ptr<TConstantProperty> textalign;
    int32_t left = 0;  // inclusive, 0 until placed
    int32_t right = 0; // inclusive, 0 until placed
};

class TTable : public TTableFramework {
public:
    // The grid holds a byte for every column of every row, and a cell marks every place it
    // spans; bounding both keeps a short markup from asking for gigabytes or hours.
    static constexpr int kMaxColumns = 1024;
    static constexpr int kMaxRows = 16384;

    explicit TTable(TDocItem* parent);

    void PlaceHorizontally() override;
    int32_t Measure() override;
    // Rows only, up to kMaxRows; a table holds no contents.
    TRenderableItem* AddBlock(int32_t type) override;
    TRenderableItem* AddContent(int32_t type) override;

    virtual void AllocateGrid();
    virtual void FreeGrid();
    virtual int GetColumnCount() const;
    // Places outside the grid count as occupied, so that nothing is placed there.
    virtual bool IsCellOccupied(int column, int row) const;
    virtual void SetCellOccupied(int column, int row, bool flag);
    virtual int GetSpanningCellCount() const;
    virtual TTableCell* GetSpanningCell(int index) const;
    // Appends unless already listed.
    virtual void AddSpanningCell(TTableCell* cell);
    // A cell spanning down from a row above, with the column index it starts in.
    struct TCellOver {
        int column;
        const TTableCell* cell;
    };
    // While the table is built row by row: the spanning cells from rows above that reach down
    // into the row, in reading order, but those starting beyond the first kMaxColumns columns,
    // which never move a cell that starts within them.
    const std::vector<TCellOver>& SpanningCellsOver(int row);

    // Null once the table has kMaxColumns columns.
    TTableColParams* AddColumn();
    TTableColParams* GetColumn(int index) const;

    int32_t currentColumn = -1;
    int32_t currentRow = -1;

private:
    std::vector<std::unique_ptr<TTableColParams>> columns_;
    std::vector<std::vector<uint8_t>> grid_; // one byte per row for each column
    std::vector<TTableCell*> spanningCells_; // not owned; rowspan above 1, in reading order
    std::unordered_set<const TTableCell*> listedSpanningCells_;
    // The spanning cells over the row last asked for, and how many of the list were looked at.
    std::vector<TCellOver> cellsOver_;
    int cellsOverRow_ = -1;
    std::size_t spanningCellsSeen_ = 0;
};

class TTableRow : public TTableFramework {
public:
    // `index` is the row's place in its table.
    TTableRow(TTable* table, int index);

    void PlaceHorizontally() override;
    int32_t Measure() override;
    bool Render(TRenderPass* pass) override;
    int32_t FitHeight(int32_t top, int32_t limit) override;
    // Cells only, and no more cells than the table has columns.
    TRenderableItem* AddBlock(int32_t type) override;
    TRenderableItem* AddContent(int32_t type) override;

    // The height the row needs on its page: its own, or that of a taller cell starting in it that
    // spans rows below.
    virtual int32_t GetNeededHeight();

    TTable* GetTable() const { return table_; }
    int RowIndex() const { return rowIndex_; }

private:
    TTable* table_;
    int rowIndex_;
};

class TTableCell : public TDocBlock {
public:
    explicit TTableCell(TTableRow* row);

    void ReadXML(const XMLElement* element) override;
    void PlaceHorizontally() override;

    // The column the cell starts in as far as the markup tells before placement: the columns of
    // the cells before it in its row and those taken by cells spanning down from rows above;
    // TTable::kMaxColumns for every cell that starts beyond the columns a table can have.
    int GetColumnIndex() const { return columnIndex_; }
    int32_t Colspan() const { return folvane::TruncToInt(colspan->GetValue()); }
    int32_t Rowspan() const { return folvane::TruncToInt(rowspan->GetValue()); }
    // The index of the cell's row in its table.
    int RowIndex() const { return rowIndex_; }
    // Whether placement found the cell a place in the grid.
    bool IsPlaced() const { return placed_; }

    TTable* GetTable() const { return table_; }
    TTableRow* GetRow() const { return row_; }

    TScalarProperty* colspan;
    TScalarProperty* rowspan;

private:
    int ComputeColumnIndex();

    TTable* table_;
    TTableRow* row_;
    int rowIndex_;
    // The columns the cells before this one in its row span together.
    int64_t columnsBefore_ = 0;
    int columnIndex_ = 0;
    bool placed_ = false;
};

// Reads the `col` children of a `columns` element as the table's columns.
void ReadTableColumns(const XMLElement* columns, TTable* table);
