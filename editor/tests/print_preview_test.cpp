// The print preview as the print engine shows it: page label and navigation, zoom steps, the
// scale box, fit to the window, the page picture, and a printer change that rewrites the markup.
#include "editor/print_engine.h"
#include "editor/print_preview_window.h"
#include "model/markup/quorin_script.h"
#include "render_test_support.h"
#include "testsupport/scratch_folder.h"
#include "window_test_support.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using namespace render_test;

TEST(PreviewScaleText, DigitsInOrderAsAPercentage) {
    struct Case {
        const char* text;
        double scale;
    } cases[] = {{"abc%", 0.0},
                 {"0%", 0.0},
                 {"", 0.0},
                 {"1x5y0", 1.5},
                 {"150%", 1.5},
                 {"900", 5.0},
                 {"10%", 0.25},
                 {"99999999999999", 0.0},
                 // Ten digits are still a number when their value fits.
                 {"0000000150%", 1.5},
                 {"1000000000", 5.0},
                 {"2147483648", 0.0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ScaleFromText(c.text, 0.25, 5.0), c.scale) << c.text;
}

class PrintPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        // The window's texts come from the language library, in English here.
        registerGuiLanguages();
        BindLibraries();
        UseFixedHeaderTexts();
        platform::setCodePageForTesting(1252);
        InstallFace();
        UsePdfPrinter(pdf_);
        window_ = std::make_unique<TPrintPreviewWnd>();
    }
    void TearDown() override {
        window_.reset();
        platform::setCodePageForTesting(0);
        SetMarkupTextServices({});
    }

    static void Write(TScriptProject* project, vcl::TStringList& markup) {
        TQuorinScript script;
        script.Project = project;
        script.Tile = true;
        script.Make(markup);
    }

    // Shows the preview of the letters through the engine, runs `body` inside it, then closes it
    // with `button`; the modal result.
    int Preview(const char* letters, const std::function<void()>& body,
                QPushButton* TPrintPreviewWnd::*button = &TPrintPreviewWnd::BClose) {
        project_ = MakeProject({letters});
        Write(project_.get(), markup_);
        QTimer::singleShot(0, window_.get(), [this, body, button] {
            body();
            (window_.get()->*button)->click();
        });
        return Printing::PreviewDocument(markup_, false, window_.get());
    }

    // Types into the scale box over what it shows and confirms with Enter, key by key as the
    // keyboard delivers them: to the combo box, which has the focus.
    void TypeScale(const char* text) {
        QComboBox* box = window_->CBScale;
        box->lineEdit()->selectAll();
        for (const char* c = text; *c; ++c) {
            const QString letter(QChar::fromLatin1(*c));
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, letter);
            QApplication::sendEvent(box, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, letter);
            QApplication::sendEvent(box, &release);
        }
        ASSERT_EQ(box->currentText().toStdString(), text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
    }

    std::string Label() const { return window_->LPageNumber->text().toStdString(); }
    long InkOnPage() const {
        const QImage picture = window_->Image->grab().toImage();
        long ink = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qGray(picture.pixel(x, y)) < 128) ++ink;
        return ink;
    }

    std::unique_ptr<TPrintPreviewWnd> window_;
    std::unique_ptr<TScriptProject> project_;
    vcl::TStringList markup_;
    const ScratchFolder scratch_;
    const std::string pdf_ = (scratch_ / "preview.pdf").string();
};

TEST_F(PrintPreviewTest, OnePageDisablesNavigation) {
    const int result = Preview("A", [this] {
        EXPECT_EQ(Label(), "Page 1 out of 1");
        for (QToolButton* b : {window_->BFirst, window_->BPrevious, window_->BNext, window_->BLast,
                               window_->SBUp, window_->SBDown})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_EQ(window_->windowTitle().toStdString(), "Print preview []");
        EXPECT_EQ(window_->Image->size(), QSize(793, 1122));
        EXPECT_GT(InkOnPage(), 1000);
    });
    EXPECT_EQ(result, 2);
}

TEST_F(PrintPreviewTest, TheUnmaximisedWindowShowsTheWholePageLabel) {
    Preview("AB", [this] {
        window_->setWindowState(Qt::WindowNoState);
        QApplication::processEvents();
        window_->resize(window_->minimumSize());
        QApplication::processEvents();
        const QLabel* label = window_->LPageNumber;
        EXPECT_EQ(Label(), "Page 1 out of 2");
        EXPECT_GE(label->contentsRect().width(),
                  label->fontMetrics().horizontalAdvance(label->text()));
    });
}

TEST_F(PrintPreviewTest, NavigatesThePagesAndPrintCloses) {
    const int result = Preview(
        "AB",
        [this] {
            EXPECT_EQ(Label(), "Page 1 out of 2");
            EXPECT_FALSE(window_->BFirst->isEnabled());
            EXPECT_TRUE(window_->BNext->isEnabled());
            EXPECT_TRUE(window_->BLast->isEnabled());
            window_->BNext->click();
            EXPECT_EQ(window_->CurrentPage(), 1);
            EXPECT_EQ(Label(), "Page 2 out of 2");
            EXPECT_TRUE(window_->BPrevious->isEnabled());
            EXPECT_FALSE(window_->BNext->isEnabled());
            EXPECT_FALSE(window_->SBDown->isEnabled());
            window_->BNext->click(); // stays on the last page
            EXPECT_EQ(window_->CurrentPage(), 1);
            window_->BFirst->click();
            EXPECT_EQ(window_->CurrentPage(), 0);
            window_->BLast->click();
            EXPECT_EQ(window_->CurrentPage(), 1);
        },
        &TPrintPreviewWnd::BPrint);
    EXPECT_EQ(result, 1);
}

// From "Page 9 out of 12" to "Page 12 out of 12" the label keeps its room: the buttons beside it
// stay under the pointer.
TEST_F(PrintPreviewTest, TurningThePagesNeverMovesTheButtons) {
    Preview("AAAAAAAAAAAAAAAAAAAA", [this] {
        auto buttonsAt = [this] {
            window_->layout()->activate();
            QApplication::processEvents();
            return window_->SBZoomOut->mapTo(window_.get(), QPoint(0, 0));
        };
        const QPoint first = buttonsAt();
        window_->BLast->click();
        ASSERT_GE(window_->CurrentPage(), 9) << Label();
        EXPECT_EQ(buttonsAt(), first) << Label();
        const QLabel* label = window_->LPageNumber;
        EXPECT_GE(label->contentsRect().width(),
                  label->fontMetrics().horizontalAdvance(label->text()));
    });
}

TEST_F(PrintPreviewTest, ItsZoomButtonsTakeTheirCaptionsFromTheLanguage) {
    const struct {
        int32_t code;
        const char* fit;
    } languages[] = {{LANG_DE, "Einpassen"}, {LANG_PL, "Dopasuj"}, {LANG_EN, "Fit"}};
    for (const auto& language : languages) {
        GUILanguages()->FindByCode(language.code)->Load();
        MRV_UpdateMe(static_cast<QObject*>(window_.get()));
        EXPECT_EQ(window_->SBFit->text().toStdString(), language.fit);
        EXPECT_EQ(window_->SBZoomIn->text().toStdString(), "+");
        EXPECT_EQ(window_->SBZoomOut->text().toStdString(), "-");
    }
}

TEST_F(PrintPreviewTest, ZoomStepsAndTheScaleBox) {
    Preview("A", [this] {
        window_->SBZoomIn->click();
        EXPECT_DOUBLE_EQ(window_->Scale(), 1.25);
        EXPECT_EQ(window_->Image->size(), QSize(991, 1402));
        EXPECT_EQ(window_->CBScale->currentText(), "125%");
        // The wheel over the page scrolls it by the wheel's delta.
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window_->ScrollBox->viewport(), &wheel);
        EXPECT_EQ(window_->ScrollBox->verticalScrollBar()->value(), 120);
        TypeScale("abc");
        EXPECT_DOUBLE_EQ(window_->Scale(), 1.25);
        TypeScale("a1b5c0");
        EXPECT_DOUBLE_EQ(window_->Scale(), 1.5);
        TypeScale("900");
        EXPECT_DOUBLE_EQ(window_->Scale(), 5.0);
        EXPECT_FALSE(window_->SBZoomIn->isEnabled());
        TypeScale("30%");
        window_->SBZoomOut->click();
        EXPECT_DOUBLE_EQ(window_->Scale(), 0.25);
        EXPECT_FALSE(window_->SBZoomOut->isEnabled());
        EXPECT_EQ(window_->CBScale->currentText(), "25%");
    });
    // Shown again it starts at 100 % on the first page.
    Preview("AB", [this] {
        EXPECT_DOUBLE_EQ(window_->Scale(), 1.0);
        EXPECT_EQ(window_->CurrentPage(), 0);
    });
}

TEST_F(PrintPreviewTest, FitPutsTheWholePageIntoTheBox) {
    Preview("A", [this] {
        window_->SBFit->click();
        const QSize area = window_->ScrollBox->viewport()->size();
        const QSize page = window_->Image->size();
        EXPECT_LE(page.width(), area.width());
        EXPECT_LE(page.height(), area.height());
        EXPECT_TRUE(page.width() >= area.width() - 1 || page.height() >= area.height() - 1);
        EXPECT_NEAR(window_->Scale(), double(page.width()) / 793, 0.01);
        // The page sits in the middle of the box.
        EXPECT_EQ(window_->Image->x(), (area.width() - page.width() + 1) / 2);
    });
}

TEST_F(PrintPreviewTest, PrinterChangeWritesTheMarkupAgainAndRepaginates) {
    window_->SetAllowPaperSizeChange(true);
    int changes = 0;
    auto wider = MakeProject({"ABAB"});
    window_->SetOnPageSizeChange([&](QObject* sender, vcl::TStringList& script) {
        EXPECT_EQ(sender, window_.get());
        ++changes;
        script.Clear();
        Write(wider.get(), script);
        script.Put(0, "<document><head><title> Wider </title>");
    });
    window_->AskPrinterSetup = [] { return true; };
    Preview("AB", [this] {
        window_->BNext->click();
        window_->BPrinter->click();
        EXPECT_EQ(window_->CurrentPage(), 0);
        EXPECT_EQ(Label(), "Page 1 out of 3");
        EXPECT_EQ(window_->windowTitle().toStdString(), "Print preview [Wider]");
        EXPECT_EQ(window_->PageWidth(), 793);
        EXPECT_GT(InkOnPage(), 1000);
    });
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(markup_.Get(0), "<document><head><title> Wider </title>");

    // A cancelled set-up changes nothing.
    window_->AskPrinterSetup = [] { return false; };
    Preview("AB", [this] {
        window_->BPrinter->click();
        EXPECT_EQ(Label(), "Page 1 out of 2");
    });
    EXPECT_EQ(changes, 1);
}

TEST_F(PrintPreviewTest, FailedPrinterChangeShowsTheErrorAndKeepsThePreview) {
    window_->SetAllowPaperSizeChange(true);
    window_->SetOnPageSizeChange(
        [](QObject*, vcl::TStringList&) { throw std::runtime_error("no paper"); });
    window_->AskPrinterSetup = [] { return true; };
    MessageBoxWatcher boxes;
    Preview("AB", [this] {
        window_->BPrinter->click();
        EXPECT_EQ(Label(), "Page 1 out of 2");
    });
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts.first().toStdString(), "The printer could not be set up.");
}

TEST_F(PrintPreviewTest, PrinterSetUpThatFailsShowsTheErrorAndKeepsThePreview) {
    window_->AskPrinterSetup = []() -> bool { throw std::runtime_error("no printer dialog"); };
    MessageBoxWatcher boxes;
    Preview("AB", [this] {
        window_->BPrinter->click();
        EXPECT_EQ(Label(), "Page 1 out of 2");
    });
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts.first().toStdString(), "The printer could not be set up.");
}

} // namespace
