// The template's box as the user sees it in the view: every letter drawn lies in it, however the
// face, the fixed spacing, a drag or an edit left the stored spacings, and the lines of an
// alignment end, start or centre together with their ink.
#include "editor/layout_view.h"
#include "editor_fixture.h"
#include "render_test_support.h"

#include "Kembrel/Commons/number_text.h"

#include <QImage>
#include <QLabel>
#include <QMouseEvent>

#include <algorithm>

namespace {

int Px(double mm) {
    return static_cast<int>(mm * 96 / 25.4);
}

// The window with its layout view, over the test catalogue with the outlines of an installed
// family, so that the letters leave ink in the view's picture.
class TemplateBox : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        render_test::BindLibraries();
        TFontFacesList* faces = GetFontCatalogue()->Faces;
        for (int i = 0; i < faces->GetCount(); ++i)
            faces->ItemT(i)->Name.SetAsUTF8("DejaVu Sans");
        auto view = std::make_unique<TMainWndLayoutView>(*wnd_);
        view_ = view.get();
        view_->SetModified = [this] { wnd_->MarkModified(); };
        wnd_->SetLayoutView(std::move(view));
        wnd_->RenderPreview();
    }
    void TearDown() override {
        MainWindowFixture::TearDown();
        // The next test installs the catalogue afresh, with its own face names.
        GetFontCatalogue()->Faces->Clear();
    }

    std::string WidthLabel(int line) const {
        return wnd_->findChild<QLabel*>("PLineHeight" + QString::number(line + 1))
            ->text()
            .toStdString();
    }
    static std::string WidthText(double mm) {
        return kembrel::FormatNumber(mm, 2, true, false) + " mm   ";
    }
    // Drags the letter under (x, y) mm of the view by `dx` pixels and lets it go.
    void Drag(double x, double y, int dx) {
        const auto send = [this](QEvent::Type type, int px, int py) {
            const QPointF at(px, py);
            QMouseEvent event(
                type, at, view_->LayoutBox()->mapToGlobal(at.toPoint()), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view_->LayoutBox(), &event);
        };
        send(QEvent::MouseButtonPress, Px(x), Px(y));
        ASSERT_TRUE(view_->Dragging());
        send(QEvent::MouseMove, Px(x) + dx, Px(y));
        send(QEvent::MouseButtonRelease, Px(x) + dx, Px(y));
    }
    // The dark pixels of the view's picture between the columns and rows of two corners in mm,
    // the edges left out.
    int InkIn(double left, double top, double right, double bottom) const {
        const QImage picture = view_->LayoutBox()->grab().toImage();
        int ink = 0;
        for (int y = Px(top) + 1; y < std::min(Px(bottom), picture.height()); ++y)
            for (int x = Px(left) + 1; x < std::min(Px(right), picture.width()); ++x)
                if (qGray(picture.pixel(x, y)) < 128) ++ink;
        return ink;
    }

    TMainWndLayoutView* view_ = nullptr;
};

// A letter dragged back over the first one stays on the template when the letters before it are
// deleted: the line starts at it.
TEST_F(TemplateBox, ALetterLeftOfItsLinesStartIsDrawnAtTheStart) {
    ChooseSize("30"); // letters 15 mm wide and 30 mm high, 1 mm apart
    Type(0, "ABL");
    Drag(39.5, 15, -Px(100));
    ASSERT_DOUBLE_EQ(Line(0)->Characters->ItemT(2)->SpaceBefore.GetValue(), -32.0);
    Focus(0);
    Key(0, Qt::Key_Home);
    Key(0, Qt::Key_Delete);
    Key(0, Qt::Key_Delete);
    ASSERT_EQ(Line(0)->GetText(), "L");
    EXPECT_EQ(WidthLabel(0), WidthText(15));
    EXPECT_EQ(view_->LayoutBox()->width(), Px(15));
    EXPECT_GT(InkIn(0, 0, 15, 30), 50);
    // Dragged right, it follows the pointer from where it is shown.
    Drag(7.5, 15, Px(10));
    EXPECT_NEAR(Line(0)->Characters->ItemT(0)->SpaceBefore.GetValue(), Px(10) * 25.4 / 96, 1e-9);
    EXPECT_EQ(InkIn(0, 0, 9, 30), 0);
    EXPECT_GT(InkIn(10, 0, 25, 30), 50);
}

// Right aligned: the last letter dragged right, or stored with the same spacing, stays at the
// line's end, where the other lines end.
TEST_F(TemplateBox, ARightAlignedLinesLastLetterStaysWithinTheInscription) {
    ChooseSize("30");
    Type(0, "ABL");     // 47 mm
    Type(1, "ABLVLAB"); // 111 mm
    wnd_->ARightJustify->trigger();
    const int boxWidth = view_->LayoutBox()->width();
    ASSERT_EQ(boxWidth, Px(111));
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "stored" : "dragged");
        TCharacter* last = Line(0)->Characters->ItemT(2);
        if (stored) {
            last->SpaceAfter.SetValue(-26);
            wnd_->RenderPreview();
        } else {
            Drag(103.5, 15, Px(26));
        }
        EXPECT_EQ(WidthLabel(0), WidthText(47));
        EXPECT_EQ(view_->LayoutBox()->width(), boxWidth);
        // A, B and L where the line ends at the inscription's end.
        EXPECT_GT(InkIn(64, 0, 79, 30), 50);
        EXPECT_GT(InkIn(80, 0, 95, 30), 50);
        EXPECT_GT(InkIn(96, 0, 111, 30), 50);
    }
    // With room after it the letter moves right, up to the line's end.
    Line(0)->Characters->ItemT(2)->SpaceAfter.SetValue(10);
    wnd_->RenderPreview(); // L from 86 to 101 mm
    Drag(93.5, 15, Px(26));
    EXPECT_DOUBLE_EQ(Line(0)->Characters->ItemT(2)->SpaceAfter.GetValue(), 0.0);
    EXPECT_GT(InkIn(96, 0, 111, 30), 50);
}

// A letter the face lacks is not drawn and takes no room, fixed spacing included: a right-aligned
// line holding one ends where the others end.
TEST_F(TemplateBox, ALetterTheFaceLacksTakesNoRoom) {
    Type(0, "A?B");
    Type(1, "ABL");
    ChooseFace(1); // capitals, size 40: letters 20 mm wide and 40 mm high, 1 mm apart; no "?"
    ASSERT_EQ(Line(0)->GetText(), "A?B");
    wnd_->ARightJustify->trigger();
    wnd_->AFixedSpacing->trigger();
    wnd_->UDFixedSpacing->setValue(20);
    // Line 2: A 0 to 20, B 41 to 61, L 82 to 102. Line 1 "A?B": A 0 to 20, B 41 to 61.
    EXPECT_EQ(WidthLabel(0), WidthText(61));
    EXPECT_EQ(WidthLabel(1), WidthText(102));
    EXPECT_EQ(view_->LayoutBox()->width(), Px(102));
    EXPECT_GT(InkIn(41, 0, 61, 40), 50);
    EXPECT_GT(InkIn(82, 0, 102, 40), 50);
    EXPECT_EQ(InkIn(0, 0, 40, 40) + InkIn(62, 0, 81, 40), 0);
}

} // namespace
