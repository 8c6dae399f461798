// The on-screen view: zoom steps, ruler marks, the paint box and its picture, the letter found
// under the pointer, and dragging letters with undo and Escape.
#include "editor/inscription_editor.h"
#include "editor/layout_view.h"
#include "editor/screen_picture.h"
#include "model/markup/quorin_script.h"
#include "render_test_support.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPicture>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace render_test;

TEST(LayoutViewZoom, StepsAreClampedToTheRange) {
    struct Case {
        double zoom, in, out;
    } cases[] = {{1.0, 1.25, 0.75}, {1.75, 2.0, 1.5}, {2.0, 2.0, 1.75}, {0.25, 0.5, 0.25}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ZoomedIn(c.zoom), c.in) << c.zoom;
        EXPECT_DOUBLE_EQ(ZoomedOut(c.zoom), c.out) << c.zoom;
    }
}

TEST(LayoutViewZoom, APictureTooLargeIsDrawnAtTheLargestWholePercentThatFits) {
    struct Case {
        double zoom, width, height; // the picture's pixels at 100 %
        std::int64_t most;
        double fitting;
    } cases[] = {
        {1.0, 100, 100, 10000, 1.0},    // exactly the most
        {1.0, 100, 101, 10000, 0.99},   // 99 x 99 pixels
        {2.0, 100, 100, 10000, 1.0},    // never more than it takes
        {1.0, 1e9, 1, 1LL << 40, 0.01}, // a side longer than a widget can be
        {1.0, 1e12, 1e3, 1000, 0.0},    // not even at 1 %
        {1.0, 100, -50, 10000, 1.0},    // no area at all
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(FittingZoom(c.zoom, c.width, c.height, c.most), c.fitting)
            << c.width << " x " << c.height;
}

TEST(LayoutViewPaint, PaintsThePicturesPixelsAndWhiteBeyondThem) {
    TDibCanvas picture(TDibLayout::BottomUp24);
    ASSERT_TRUE(picture.Resize(4, 3));
    win::SetPixel(picture.Handle(), 3, 2, 0x00FF00);
    QImage screen(6, 6, QImage::Format_RGB32);
    screen.fill(Qt::black);
    {
        QPainter painter(&screen);
        PaintScreenPicture(painter, QRect(2, 1, 4, 5), picture);
    }
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const QRgb expected = x < 2 || y < 1     ? qRgb(0, 0, 0)
                                  : x == 3 && y == 2 ? qRgb(0, 255, 0)
                                                     : qRgb(255, 255, 255);
            EXPECT_EQ(screen.pixel(x, y), expected) << x << "," << y;
        }
}

// A picture taller than many bands of rows, painted at an offset straight to the screen or
// through a recorded picture: every row lands in its place.
TEST(LayoutViewPaint, PaintsEveryRowOfATallPictureInPlace) {
    for (const int height : {101, 300})
        for (const bool recorded : {false, true}) {
            TDibCanvas picture(TDibLayout::BottomUp24);
            ASSERT_TRUE(picture.Resize(3, height));
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < 3; ++x)
                    win::SetPixel(picture.Handle(), x, y, win::RGB(y % 256, y / 256, 40 * x));
            QImage screen(5, height + 3, QImage::Format_RGB32);
            screen.fill(Qt::black);
            auto paint = [&](QPainter& painter) {
                painter.translate(1, 2);
                PaintScreenPicture(painter, QRect(0, 0, 3, height), picture);
            };
            {
                QPainter painter(&screen);
                if (recorded) {
                    QPicture recording;
                    QPainter recorder(&recording);
                    paint(recorder);
                    recorder.end();
                    painter.drawPicture(0, 0, recording);
                } else {
                    paint(painter);
                }
            }
            for (int y = 0; y < screen.height(); ++y)
                for (int x = 0; x < 5; ++x) {
                    const bool inside = x >= 1 && x <= 3 && y >= 2 && y < height + 2;
                    const QRgb expected =
                        inside ? qRgb((y - 2) % 256, (y - 2) / 256, 40 * (x - 1)) : qRgb(0, 0, 0);
                    ASSERT_EQ(screen.pixel(x, y), expected)
                        << height << " " << recorded << " " << x << "," << y;
                }
        }
}

// On every kind of target the picture's colours come out as Qt's own drawing of them would put
// them: straight into 32-bit images, by this thread or shared with the workers when the picture
// is larger than a core's cache, and through the painter where the image's pixels, a clip, the
// opacity or the blending would change them.
TEST(LayoutViewPaint, PaintsAsThePainterWouldDrawTheColours) {
    struct Case {
        const char* name;
        QImage::Format format;
        std::function<void(QImage&, QPainter&)> prepare;
    } cases[] = {
        {"32-bit", QImage::Format_RGB32, [](QImage&, QPainter&) {}},
        {"premultiplied", QImage::Format_ARGB32_Premultiplied, [](QImage&, QPainter&) {}},
        {"16-bit", QImage::Format_RGB16, [](QImage&, QPainter&) {}},
        {"clipped", QImage::Format_RGB32,
         [](QImage&, QPainter& p) { p.setClipRect(QRect(0, 40, 10, 30)); }},
        {"faded", QImage::Format_RGB32, [](QImage&, QPainter& p) { p.setOpacity(0.5); }},
        {"multiplied", QImage::Format_RGB32,
         [](QImage&, QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Multiply); }},
        {"clipped by the system", QImage::Format_RGB32,
         [](QImage& image, QPainter& p) {
             p.end();
             image.paintEngine()->setSystemClip(QRegion(0, 0, 10, 60) + QRegion(3, 60, 4, 95));
             p.begin(&image);
         }},
        {"off the image", QImage::Format_RGB32, [](QImage&, QPainter& p) { p.translate(5, 0); }},
    };
    for (const QSize size : {QSize(7, 150), QSize(1000, 1500)}) {
        TDibCanvas picture(TDibLayout::BottomUp24);
        ASSERT_TRUE(picture.Resize(size.width(), size.height()));
        // Every pixel's colour differs from its neighbours', set in one call.
        std::vector<std::uint32_t> colours(std::size_t(size.width()) * size.height());
        for (std::size_t i = 0; i < colours.size(); ++i)
            colours[i] = std::uint32_t(i * 2654435761u) & 0xFFFFFFu;
        win::BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(win::BITMAPINFOHEADER);
        info.bmiHeader.biWidth = size.width();
        info.bmiHeader.biHeight = -size.height();
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        ASSERT_EQ(win::SetDIBitsToDevice(picture.Handle(), 0, 0, size.width(), size.height(), 0, 0,
                                         0, size.height(), colours.data(), &info,
                                         win::DIB_RGB_COLORS),
                  size.height());
        for (const Case& c : cases) {
            auto paint = [&](bool reference) {
                QImage screen(size + QSize(3, 5), c.format);
                screen.fill(QColor(40, 80, 120));
                QPainter painter(&screen);
                c.prepare(screen, painter);
                painter.translate(1, 2);
                const QRect area(QPoint(0, 0), size);
                if (reference)
                    painter.drawImage(area.topLeft(), picture.Copy(area));
                else
                    PaintScreenPicture(painter, area, picture);
                painter.end();
                return screen;
            };
            EXPECT_TRUE(paint(false) == paint(true)) << size.width() << " " << c.name;
        }
    }
}

// The picture is white again at its size when no document can be built, small or larger than a
// core's cache (made white beside the build), and the view waits for the white before it goes on.
TEST(LayoutViewPaint, PictureIsWhiteWhenNoDocumentIsBuilt) {
    TDibCanvas layoutCanvas;
    layoutCanvas.Resize(0, 0);
    for (const QSize size : {QSize(40, 30), QSize(1500, 1200)}) {
        TDibCanvas picture(TDibLayout::BottomUp24);
        ASSERT_TRUE(picture.Resize(size.width(), size.height()));
        for (int y = 0; y < size.height(); y += 7)
            win::SetPixel(picture.Handle(), y % size.width(), y, win::RGB(1, 2, 3));
        TQuorinScript script;
        script.Project = nullptr;
        EXPECT_TRUE(DrawScreenPicture(script, 1.0, size, layoutCanvas.Handle(), picture));
        const QImage shown = picture.Copy(QRect(QPoint(0, 0), size));
        ASSERT_EQ(shown.size(), size);
        for (int y = 0; y < size.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
            for (int x = 0; x < size.width(); ++x)
                ASSERT_EQ(row[x], qRgb(255, 255, 255)) << size.width() << ": " << x << "," << y;
        }
    }
}

TEST(LayoutViewRulers, MarkEveryCentimetreRoundedPerMark) {
    const double pixelsPerCm = 96 * 100.0 / 254.0; // 37.795...
    const auto marks = RulerMarks(160, pixelsPerCm, 0, 0);
    ASSERT_EQ(marks.size(), 5u);
    const int positions[] = {0, 38, 76, 113, 151};
    for (std::size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(marks[i].Position, positions[i]);
        EXPECT_EQ(marks[i].Millimetres, int(i) * 10);
    }
    // Scrolled by 40 pixels: the marks left of the origin go, the others move.
    const auto scrolled = RulerMarks(160, pixelsPerCm, 0, 40);
    ASSERT_EQ(scrolled.size(), 3u);
    EXPECT_EQ(scrolled[0].Position, 36);
    EXPECT_EQ(scrolled[0].Millimetres, 20);
    // An origin offset moves the marks and the limit with it.
    EXPECT_EQ(RulerMarks(160, pixelsPerCm, 20, 0)[1].Position, 58);
}

class LayoutViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        BindLibraries();
        platform::setCodePageForTesting(1252);
        InstallFace();
        wnd_ = std::make_unique<TMainWnd>();
        wnd_->resize(800, 700);
        auto view = std::make_unique<TMainWndLayoutView>(*wnd_);
        view_ = view.get();
        view_->SetModified = [this] { ++modified_; };
        wnd_->SetLayoutView(std::move(view));
        wnd_->CreateProject();
    }
    void TearDown() override {
        wnd_.reset();
        platform::setCodePageForTesting(0);
    }

    // Puts the letters into line `line` of the window's project ("AB" size 60, others size 30).
    void SetLine(int line, const char* text) {
        TCharactersList* target = Project()->Lines->ItemT(line)->Characters;
        target->Clear();
        for (const char* c = text; *c; ++c) {
            TCharacter* character = target->NewItemT();
            character->Code.SetValue(static_cast<unsigned char>(*c));
            character->Size.SetValue(*c >= 'A' && *c <= 'Z' ? 60u : 30u);
        }
    }
    TScriptProject* Project() const { return wnd_->Project(); }
    TCharacter* Letter(int line, int index) const {
        return Project()->Lines->ItemT(line)->Characters->ItemT(index);
    }
    static int Px(double mm) { return static_cast<int>(mm * 96 / 25.4); }
    QString ZoomPanelText() const {
        auto* panel = wnd_->StatusBar->findChild<QLabel*>("ZoomPanel");
        return panel ? panel->text() : QString();
    }
    void Mouse(QEvent::Type type, int x, int y) {
        const QPointF at(x, y);
        QMouseEvent event(type, at, wnd_->mapToGlobal(at.toPoint()), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(view_->LayoutBox(), &event);
    }

    std::unique_ptr<TMainWnd> wnd_;
    TMainWndLayoutView* view_ = nullptr;
    int modified_ = 0;
};

TEST_F(LayoutViewTest, PaintBoxHasTheInscriptionsSizeAndShowsItsLetters) {
    // "ab": 20 + 2 + 20 mm wide, 30 mm high.
    SetLine(0, "ab");
    view_->RenderPreview();
    EXPECT_EQ(view_->LayoutBox()->size(), QSize(158, 113));
    ASSERT_TRUE(view_->HasPicture());
    const QImage picture = view_->LayoutBox()->grab().toImage();
    auto inkIn = [&](int left, int right) {
        int ink = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = left; x < right; ++x)
                if (qGray(picture.pixel(x, y)) < 128) ++ink;
        return ink;
    };
    EXPECT_GT(inkIn(0, Px(20)), 100);
    EXPECT_EQ(inkIn(Px(20) + 2, Px(22) - 1), 0); // the gap between the letters
    EXPECT_GT(inkIn(Px(22) + 1, 158), 100);

    view_->ZoomIn();
    EXPECT_EQ(view_->LayoutBox()->size(), QSize(198, 141));
}

TEST_F(LayoutViewTest, InscriptionWithoutAreaHasNoPicture) {
    view_->RenderPreview();
    EXPECT_EQ(view_->LayoutBox()->size(), QSize(0, 0));
    EXPECT_FALSE(view_->HasPicture());
    view_->ScrollBoxMouseDown(0, 0);
    EXPECT_FALSE(view_->Dragging());

    // A negative line spacing larger than the letters leaves a negative height.
    SetLine(0, "ab");
    SetLine(1, "a");
    Project()->Lines->ItemT(1)->LineSpacing.SetValue(-200.0);
    view_->RenderPreview();
    EXPECT_EQ(view_->LayoutBox()->height(), 0);
    EXPECT_FALSE(view_->HasPicture());
}

TEST_F(LayoutViewTest, ClickFindsTheLetterUnderThePointer) {
    // 'c' has no glyph in the face and writes none into the markup: it must not shift the
    // letters after it.
    SetLine(0, "acb");
    SetLine(1, "ab");
    view_->RenderPreview();
    struct Case {
        double x, y; // mm
        int line, index;
    } cases[] = {{5, 10, 0, 0}, {30, 10, 0, 2}, {5, 40, 1, 0}, {30, 55, 1, 1}};
    for (const Case& c : cases) {
        view_->ScrollBoxMouseDown(Px(c.x), Px(c.y));
        ASSERT_TRUE(view_->Dragging()) << c.x << " " << c.y;
        EXPECT_EQ(view_->DragCharacter(), Letter(c.line, c.index)) << c.x << " " << c.y;
        view_->CancelDrag();
    }
    // Between the letters of the first line, and below the last line's letters.
    view_->ScrollBoxMouseDown(Px(21), Px(10));
    EXPECT_FALSE(view_->Dragging());
    view_->ScrollBoxMouseDown(Px(50), Px(70));
    EXPECT_FALSE(view_->Dragging());
}

TEST_F(LayoutViewTest, DragChangesTheSpacingByAlignmentAsOneUndoStep) {
    // A right-aligned line ends at the inscription's end, so its last letter has no room to the
    // right: the first letter is dragged there.
    struct Case {
        int alignment;
        int letter;
        double before, after; // change of SpaceBefore and SpaceAfter per millimetre to the right
    } cases[] = {{0, 1, 1, 0}, {2, 1, 1, 0}, {1, 0, 0, -1}};
    for (const Case& c : cases) {
        wnd_->CreateProject();
        Project()->Alignment.SetValue(static_cast<std::uint8_t>(c.alignment));
        SetLine(0, "ab");
        view_->RenderPreview();
        const int undoSteps = Project()->GetUndoCount();
        const int x = Px(5 + 20 * c.letter), y = Px(10);
        TCharacter* letter = Letter(0, c.letter);
        Mouse(QEvent::MouseButtonPress, x, y);
        ASSERT_TRUE(view_->Dragging());
        ASSERT_EQ(view_->DragCharacter(), letter);
        const double mm = 38 * 25.4 / 96; // 38 pixels to the right
        Mouse(QEvent::MouseMove, x + 38, y + 7);
        EXPECT_NEAR(letter->SpaceBefore.GetValue(), c.before * mm, 1e-9);
        EXPECT_NEAR(letter->SpaceAfter.GetValue(), c.after * mm, 1e-9);
        EXPECT_EQ(Project()->GetUndoCount(), undoSteps);
        EXPECT_TRUE(wnd_->DragTimer->isActive());
        EXPECT_EQ(wnd_->DragTimer->interval(), 50);

        Mouse(QEvent::MouseButtonRelease, x + 38, y);
        EXPECT_FALSE(view_->Dragging());
        EXPECT_NEAR(letter->SpaceBefore.GetValue(), c.before * mm, 1e-9);
        EXPECT_NEAR(letter->SpaceAfter.GetValue(), c.after * mm, 1e-9);
        ASSERT_EQ(Project()->GetUndoCount(), undoSteps + 1);
        std::int32_t id = 0;
        ASSERT_TRUE(Project()->Undo(id));
        EXPECT_EQ(id, ActionLetterDrag);
        EXPECT_EQ(letter->SpaceBefore.GetValue(), 0.0);
        EXPECT_EQ(letter->SpaceAfter.GetValue(), 0.0);
    }
    EXPECT_EQ(modified_, 3);
}

TEST_F(LayoutViewTest, AtDoubleZoomClicksAndDragsWorkInTheInscriptionsMillimetres) {
    SetLine(0, "ab");
    for (int i = 0; i < 4; ++i)
        view_->ZoomIn();
    ASSERT_EQ(view_->Zoom(), MaxZoom);
    // Between the letters at zoom 1 is inside 'a' at zoom 2; 30 mm is beyond 'b' at zoom 1.
    view_->ScrollBoxMouseDown(Px(21), Px(10));
    ASSERT_TRUE(view_->Dragging());
    EXPECT_EQ(view_->DragCharacter(), Letter(0, 0));
    view_->CancelDrag();
    view_->ScrollBoxMouseDown(2 * Px(30), 2 * Px(10));
    ASSERT_TRUE(view_->Dragging());
    EXPECT_EQ(view_->DragCharacter(), Letter(0, 1));
    // 76 pixels at zoom 2 are 38 at zoom 1.
    view_->ScrollBoxMouseMove(2 * Px(30) + 76, 2 * Px(10));
    view_->ScrollBoxMouseUp(2 * Px(30) + 76, 2 * Px(10));
    EXPECT_NEAR(Letter(0, 1)->SpaceBefore.GetValue(), 38 * 25.4 / 96, 1e-9);
}

TEST_F(LayoutViewTest, ReleaseAtTheStartRecordsAStepThatChangesNothing) {
    SetLine(0, "ab");
    Letter(0, 0)->SpaceBefore.SetValue(1.5);
    view_->RenderPreview();
    view_->ScrollBoxMouseDown(Px(5), Px(10));
    view_->ScrollBoxMouseMove(Px(5) + 20, Px(10));
    view_->ScrollBoxMouseUp(Px(5), Px(10));
    EXPECT_EQ(Letter(0, 0)->SpaceBefore.GetValue(), 1.5);
    EXPECT_EQ(Project()->GetUndoCount(), 1);
}

TEST_F(LayoutViewTest, EscapeRestoresTheLetterAndRecordsNothing) {
    SetLine(0, "ab");
    Letter(0, 0)->SpaceBefore.SetValue(0.3);
    Letter(0, 0)->SpaceAfter.SetValue(0.7);
    view_->RenderPreview();
    view_->ScrollBoxMouseDown(Px(5), Px(10));
    view_->ScrollBoxMouseMove(Px(5) + 50, Px(10));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(wnd_->Editors()[0], &escape);
    EXPECT_FALSE(view_->Dragging());
    EXPECT_EQ(Letter(0, 0)->SpaceBefore.GetValue(), 0.3);
    EXPECT_EQ(Letter(0, 0)->SpaceAfter.GetValue(), 0.7);
    EXPECT_EQ(Project()->GetUndoCount(), 0);
    // The button's release afterwards is no drag any more.
    view_->ScrollBoxMouseUp(Px(5) + 50, Px(10));
    EXPECT_EQ(Project()->GetUndoCount(), 0);
    EXPECT_EQ(modified_, 0);
}

// The picture at the chosen zoom would pass the most pixels a view draws: it is drawn at the
// largest whole percent that fits, which the status bar shows, and clicks work at that zoom.
TEST_F(LayoutViewTest, AViewTooLargeForItsZoomIsDrawnAtTheLargestZoomThatFits) {
    // 100 letters 120 mm wide and 999 mm apart: 111 m, 421,000 pixels wide at 100 %.
    SetLine(0, std::string(100, 'A').c_str());
    Project()->FixedSpacingOn.SetValue(true);
    Project()->FixedSpacing.SetValue(999);
    view_->RenderPreview();
    ASSERT_TRUE(view_->HasPicture());
    // The zoom shown, from the paint box's width.
    const double shown = std::round(100.0 * view_->LayoutBox()->width() /
                                    (Project()->Lines->GetWidthInches() * 96)) /
                         100;
    EXPECT_EQ(view_->Zoom(), 1.0);
    ASSERT_LT(shown, 1.0);
    ASSERT_GT(shown, 0.5);
    const auto pixels = [&](double zoom) {
        return std::int64_t(Project()->Lines->GetWidthInches() * 96 * zoom) *
               std::int64_t(Project()->Lines->GetHeightInches() * 96 * zoom);
    };
    EXPECT_LE(pixels(shown), 64LL * 1024 * 1024);
    EXPECT_GT(pixels(shown + 0.01), 64LL * 1024 * 1024);
    EXPECT_EQ(view_->LayoutBox()->width(), int(Project()->Lines->GetWidthInches() * 96 * shown));
    const QString zoomText = ZoomPanelText();
    EXPECT_TRUE(zoomText.contains(QString::number(std::lround(shown * 100)) + " %") &&
                zoomText.contains("100 %"))
        << zoomText.toStdString();
    // The first letter shows, and a click on it at the shown zoom finds it.
    const QImage left = view_->LayoutBox()->grab(QRect(0, 0, Px(120), Px(60))).toImage();
    int ink = 0;
    for (int y = 0; y < left.height(); ++y)
        for (int x = 0; x < left.width(); ++x)
            if (qGray(left.pixel(x, y)) < 128) ++ink;
    EXPECT_GT(ink, 1000);
    view_->ScrollBoxMouseDown(int(Px(60) * shown), int(Px(30) * shown));
    ASSERT_TRUE(view_->Dragging());
    EXPECT_EQ(view_->DragCharacter(), Letter(0, 0));
    view_->CancelDrag();
    // Zooming in cannot show more; zooming out goes to the next step below what is shown.
    EXPECT_FALSE(wnd_->AZoomIn->isEnabled());
    view_->ZoomOut();
    EXPECT_EQ(view_->Zoom(), std::ceil(shown * 4) / 4 - 0.25);
    EXPECT_EQ(view_->ShownZoom(), view_->Zoom());
    EXPECT_TRUE(wnd_->AZoomIn->isEnabled());

    // Past any zoom: nothing is drawn, and the status bar says why.
    Letter(0, 0)->SpaceBefore.SetValue(1e12);
    view_->RenderPreview();
    EXPECT_FALSE(view_->HasPicture());
    EXPECT_FALSE(ZoomPanelText().isEmpty());
    EXPECT_NE(ZoomPanelText(), zoomText);
}

TEST_F(LayoutViewTest, TheStatusBarShowsTheZoomAndItsCommandsStopAtTheLimits) {
    SetLine(0, "ab");
    view_->RenderPreview();
    auto zoomText = [&] { return ZoomPanelText().toStdString(); };
    EXPECT_NE(zoomText().find("100 %"), std::string::npos) << zoomText();
    EXPECT_TRUE(wnd_->AZoomIn->isEnabled());
    for (int i = 0; i < 4; ++i)
        view_->ZoomIn();
    EXPECT_NE(zoomText().find("200 %"), std::string::npos) << zoomText();
    EXPECT_FALSE(wnd_->AZoomIn->isEnabled());
    EXPECT_TRUE(wnd_->AZoomOut->isEnabled());
    for (int i = 0; i < 7; ++i)
        view_->ZoomOut();
    EXPECT_NE(zoomText().find("25 %"), std::string::npos) << zoomText();
    EXPECT_TRUE(wnd_->AZoomIn->isEnabled());
    EXPECT_FALSE(wnd_->AZoomOut->isEnabled());
}

} // namespace
