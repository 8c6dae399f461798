// Print jobs through the PDF printer, read back with poppler's tools: the sheets of the tiling,
// the drilling marks at their millimetre positions at 1:1, the letters and the scale; the job
// title; refused markup; the record a preview leaves for the next job.
#include "editor/main_window.h"
#include "editor/preview_progress_window.h"
#include "editor/print_engine.h"
#include "editor/print_preview_window.h"
#include "model/markup/quorin_script.h"
#include "platform/gdi.h"
#include "render_test_support.h"
#include "testsupport/file_content.h"
#include "testsupport/scratch_folder.h"
#include "testsupport/small_disk.h"
#include "window_test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

namespace {

using namespace render_test;

constexpr int Dpi = 600;

// An RGB crop of one page of a PDF at 600 dpi; positions in millimetres from the paper's corner.
class PageCrop {
public:
    PageCrop(const std::string& pdf, int page, double leftMm, double topMm, double widthMm,
             double heightMm)
        : left_(Px(leftMm)), top_(Px(topMm)) {
        const ScratchFolder scratch;
        const std::string out = (scratch / "crop").string();
        std::ostringstream command;
        command << "pdftoppm -r " << Dpi << " -f " << page << " -l " << page << " -x " << left_
                << " -y " << top_ << " -W " << Px(widthMm) << " -H " << Px(heightMm)
                << " -singlefile '" << pdf << "' '" << out << "'";
        Run(command.str());
        std::ifstream file(out + ".ppm", std::ios::binary);
        std::string magic;
        int max = 0;
        file >> magic >> width_ >> height_ >> max;
        file.get();
        pixels_.assign(std::istreambuf_iterator<char>(file), {});
        if (magic != "P6" || pixels_.size() < std::size_t(width_) * height_ * 3)
            width_ = height_ = 0;
    }

    static int Px(double mm) { return static_cast<int>(std::lround(mm * Dpi / 25.4)); }
    bool Valid() const { return width_ > 0 && height_ > 0; }

    // The centre of the red pixels in millimetres from the paper's corner; false when none.
    bool RedCentre(double& xMm, double& yMm) const {
        double sx = 0, sy = 0;
        long n = 0;
        ForEach([&](int x, int y, int r, int g, int b) {
            if (r > 180 && g < 100 && b < 100) {
                sx += x;
                sy += y;
                ++n;
            }
        });
        if (n == 0) return false;
        xMm = (left_ + sx / n + 0.5) * 25.4 / Dpi;
        yMm = (top_ + sy / n + 0.5) * 25.4 / Dpi;
        return true;
    }

    // Pixels that are not white: anything drawn.
    long InkPixels() const {
        long n = 0;
        ForEach([&](int, int, int r, int g, int b) {
            if (r < 230 || g < 230 || b < 230) ++n;
        });
        return n;
    }

    // Pixels that are dark and grey: letter outlines and texts, not the red marks.
    long DarkPixels() const {
        long n = 0;
        ForEach([&](int, int, int r, int g, int b) {
            if (r < 100 && g < 100 && b < 100) ++n;
        });
        return n;
    }

    // The centres, in millimetres from the paper's corner, of the runs of columns that hold a
    // dark pixel: the positions of vertical strokes across the crop.
    std::vector<double> DarkColumnRuns() const {
        std::vector<bool> dark(static_cast<std::size_t>(width_), false);
        ForEach([&](int x, int, int r, int g, int b) {
            if (r < 160 && g < 160 && b < 160) dark[static_cast<std::size_t>(x)] = true;
        });
        std::vector<double> centres;
        for (int x = 0; x < width_;) {
            if (!dark[static_cast<std::size_t>(x)]) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < width_ && dark[static_cast<std::size_t>(x)])
                ++x;
            centres.push_back((left_ + (start + x) / 2.0) * 25.4 / Dpi);
        }
        return centres;
    }

private:
    template <typename F> void ForEach(F f) const {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const auto* p = reinterpret_cast<const unsigned char*>(pixels_.data()) +
                                (std::size_t(y) * width_ + x) * 3;
                f(x, y, p[0], p[1], p[2]);
            }
    }

    int left_, top_;
    int width_ = 0, height_ = 0;
    std::string pixels_;
};

int PdfPages(const std::string& pdf) {
    const std::string info = Run("pdfinfo '" + pdf + "' 2>/dev/null");
    const auto at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// Makes `home` the user's home folder while alive, without folders of the user's own set up
// there, so that the documents folder is its "Documents".
class ScratchHome {
public:
    explicit ScratchHome(const std::filesystem::path& home)
        : home_(Get("HOME")), config_(Get("XDG_CONFIG_HOME")) {
        std::filesystem::create_directories(home);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    }
    ~ScratchHome() {
        Restore("HOME", home_);
        Restore("XDG_CONFIG_HOME", config_);
    }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;

private:
    static std::optional<std::string> Get(const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void Restore(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    std::optional<std::string> home_, config_;
};

// What the printer set-up dialog showed before a test confirmed it.
struct SetupDialogSeen {
    QStringList printers;
    QString shownFile, okCaption;
};

// Triggers `command`, which opens the printer set-up dialog, and confirms the dialog with OK,
// after entering `file` as the PDF file unless it is empty. A dialog without the expected
// controls is closed, so that the test does not wait.
SetupDialogSeen ConfirmPrinterSetup(QWidget& owner, QAction& command, const std::string& file) {
    SetupDialogSeen seen;
    QTimer::singleShot(0, &owner, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        auto* box = dialog ? dialog->findChild<QComboBox*>("printers") : nullptr;
        auto* edit = dialog ? dialog->findChild<QLineEdit*>("filename") : nullptr;
        QPushButton* ok = nullptr;
        if (dialog)
            for (auto* button : dialog->findChildren<QPushButton*>())
                if (button->isVisible() && button->text().remove('&') == "OK") ok = button;
        if (!box || !edit || !ok) {
            if (dialog) dialog->close();
            return;
        }
        for (int i = 0; i < box->count(); ++i)
            seen.printers << box->itemText(i);
        seen.shownFile = edit->text();
        seen.okCaption = ok->text();
        if (!file.empty()) edit->setText(QString::fromStdString(file));
        ok->click();
    });
    command.trigger();
    return seen;
}

class PrintEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        BindLibraries();
        UseFixedHeaderTexts();
        platform::setCodePageForTesting(1252);
        InstallFace();
        UsePdfPrinter(pdf_);
    }
    void TearDown() override {
        platform::setCodePageForTesting(0);
        SetMarkupTextServices({});
    }

    static vcl::TStringList Markup(TScriptProject* project) {
        TQuorinScript script;
        script.Project = project;
        script.Tile = true;
        vcl::TStringList markup;
        script.Make(markup);
        return markup;
    }

    // The main window printing through the engine, with `letters` in size 60 on its first line;
    // its errors go to `errors_`.
    void SetUpMainWindow(TMainWnd& wnd, std::initializer_list<char> letters) {
        wnd.ShowError = [this](const std::string& text) { errors_.push_back(text); };
        wnd.SetPrintJobs(std::make_unique<TPrintEngineJobs>());
        wnd.CreateProject();
        for (char code : letters) {
            TCharacter* c = wnd.Project()->Lines->ItemT(0)->Characters->NewItemT();
            c->Code.SetValue(static_cast<unsigned char>(code));
            c->Size.SetValue(60u);
        }
    }

    // What the status bar says about the last printed file.
    static std::string PrintedFileNote(const TMainWnd& wnd) {
        const auto* panel = wnd.findChild<QLabel*>("PrintedFilePanel");
        return panel ? panel->text().toStdString() : std::string();
    }

    const ScratchFolder scratch_;
    const std::string pdf_ = (scratch_ / "print.pdf").string();
    std::vector<std::string> errors_;
};

TEST_F(PrintEngineTest, PrintsTheTiledTemplateAtFullSizeInsideThePrintableArea) {
    // The PDF printer's paper has an unprintable margin of 5 mm on each side; the sheet starts at
    // the printable area's corner. "AB" in size 60 is 245 mm wide: two sheets of 200 mm side by
    // side, one row, B crossing the first sheet's right edge.
    constexpr double Margin = 5.0;
    auto project = MakeProject({"AB"});
    vcl::TStringList markup = Markup(project.get());
    ASSERT_TRUE(Printing::PrintDocument(markup, false));
    ASSERT_EQ(PdfPages(pdf_), 2);

    const win::HDC printer = platform::Printer().Handle();
    const double tileWidth = win::GetDeviceCaps(printer, win::HORZRES) * 25.4 / Dpi;
    EXPECT_NEAR(tileWidth, 200.0, 0.1);
    EXPECT_NEAR(win::GetDeviceCaps(printer, win::PHYSICALOFFSETX) * 25.4 / Dpi, Margin, 0.05);
    struct Mark {
        int page;
        double x, y; // mm on the sheet
    };
    // The first row lies 25 mm down for the header. A's point is 20 mm from its left edge and
    // 10 mm above its bottom; B starts at 125 mm and its point is 100 mm in and 30 mm up.
    for (const Mark& mark : {Mark{1, 20.0, 25.0 + 60.0 - 10.0},
                             Mark{2, 125.0 + 100.0 - tileWidth, 25.0 + 60.0 - 30.0}}) {
        PageCrop crop(pdf_, mark.page, Margin + mark.x - 6.0, Margin + mark.y - 6.0, 12.0, 12.0);
        ASSERT_TRUE(crop.Valid());
        double x = 0, y = 0;
        ASSERT_TRUE(crop.RedCentre(x, y)) << "page " << mark.page;
        EXPECT_NEAR(x, Margin + mark.x, 0.2) << "page " << mark.page;
        EXPECT_NEAR(y, Margin + mark.y, 0.2) << "page " << mark.page;
    }
    // The millimetre scale: a tick at every whole millimetre of the inscription from its left
    // edge, cut where the first sheet ends.
    const std::vector<double> ticks =
        PageCrop(pdf_, 1, Margin + 0.5, Margin + 14.3, 199.0, 1.0).DarkColumnRuns();
    ASSERT_EQ(ticks.size(), 199u);
    for (std::size_t i = 0; i < ticks.size(); ++i)
        ASSERT_NEAR(ticks[i], Margin + double(i + 1), 0.2) << "tick " << i + 1;
    for (int page : {1, 2}) {
        SCOPED_TRACE(page);
        // The scale and the header on the top row, the letters below them.
        EXPECT_GT(PageCrop(pdf_, page, Margin, Margin, 200, 24).DarkPixels(), 500);
        EXPECT_GT(PageCrop(pdf_, page, Margin, Margin + 26, 200, 58).DarkPixels(), 5000);
        // Nothing in the margins, though the letters and the scale cross the sheets' edges.
        const double inner = Margin - 0.1;
        for (const auto& [left, top, width, height] : {std::array<double, 4>{0, 0, inner, 297},
                                                       {210 - inner, 0, inner, 297},
                                                       {0, 0, 210, inner},
                                                       {0, 297 - inner, 210, inner}}) {
            PageCrop margin(pdf_, page, left, top, width, height);
            ASSERT_TRUE(margin.Valid());
            EXPECT_EQ(margin.InkPixels(), 0) << left << " " << top;
        }
    }
    // Nothing is drawn below the inscription.
    EXPECT_EQ(PageCrop(pdf_, 1, 0, 90, 200, 100).DarkPixels(), 0);
}

TEST_F(PrintEngineTest, MainWindowsPrintCommandPrintsItsProject) {
    TMainWnd wnd;
    SetUpMainWindow(wnd, {'A', 'B'});
    // The file chosen in the printer dialog: no question, and the status bar says where it is.
    wnd.AskPrintFileName = [](const std::string&) {
        ADD_FAILURE() << "asked for a file although one was chosen";
        return std::string();
    };
    ASSERT_TRUE(wnd.APrint->isEnabled());
    wnd.APrint->trigger();
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(PdfPages(pdf_), 2);
    EXPECT_NE(PrintedFileNote(wnd).find(pdf_), std::string::npos);
}

TEST_F(PrintEngineTest, PrintCommandAsksForThePdfFileWhenNoneWasChosen) {
    TMainWnd wnd;
    SetUpMainWindow(wnd, {'A'});
    platform::Printer().FileName.clear();
    const ScratchHome home(scratch_ / "home");
    const std::string documents = (scratch_ / "home" / "Documents").string() + "/";
    std::filesystem::create_directories(documents);

    // Cancelled: nothing is printed, nothing is reported.
    std::vector<std::string> proposed;
    wnd.AskPrintFileName = [&](const std::string& name) {
        proposed.push_back(name);
        return std::string();
    };
    wnd.APrint->trigger();
    EXPECT_FALSE(std::filesystem::exists(pdf_));
    EXPECT_EQ(PrintedFileNote(wnd), "");

    // The project's name in the documents folder is proposed; the job goes to the file given,
    // and the next job asks again.
    const std::string project = (scratch_ / "Gravestone of Anna.ltp").string();
    wnd.AskSaveFileName = [&](const std::string&) { return project; };
    ASSERT_TRUE(wnd.SaveProjectAs());
    wnd.AskPrintFileName = [&](const std::string& name) {
        proposed.push_back(name);
        return pdf_;
    };
    wnd.APrint->trigger();
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(PdfPages(pdf_), 1);
    EXPECT_EQ(proposed, (std::vector<std::string>{documents + "Untitled.pdf",
                                                  documents + "Gravestone of Anna.pdf"}));
    EXPECT_TRUE(platform::Printer().FileName.empty());
    EXPECT_NE(PrintedFileNote(wnd).find(pdf_), std::string::npos);
}

TEST_F(PrintEngineTest, PrinterSetupListsThePdfPrinterWithItsFileAndConfirmsWithOk) {
    TMainWnd wnd;
    SetUpMainWindow(wnd, {'A'});
    const std::string chosen = (scratch_ / "chosen.pdf").string();

    const SetupDialogSeen seen = ConfirmPrinterSetup(wnd, *wnd.APrinterSettings, chosen);
    EXPECT_TRUE(seen.printers.filter("PDF").size() == 1) << seen.printers.join(", ").toStdString();
    EXPECT_EQ(seen.shownFile.toStdString(), pdf_);
    EXPECT_EQ(seen.okCaption.toStdString(), "OK");
    EXPECT_EQ(platform::Printer().FileName, chosen);

    wnd.AskPrintFileName = [](const std::string&) { return std::string(); };
    wnd.APrint->trigger();
    EXPECT_EQ(PdfPages(chosen), 1);
    EXPECT_TRUE(errors_.empty());
}

TEST_F(PrintEngineTest, TheFileTheSetupFilledInIsNotTheUsersChoice) {
    TMainWnd wnd;
    SetUpMainWindow(wnd, {'A'});
    platform::Printer().FileName.clear();
    // The dialog tries the file it is confirmed with, so its folder must exist.
    const ScratchHome home(scratch_ / "home");
    const std::string documents = (scratch_ / "home" / "Documents").string() + "/";
    std::filesystem::create_directories(documents);

    // OK without touching the file. Whatever stays open after it (the dialog, a question about
    // its file) is closed, so that the test does not wait.
    QString shownFile;
    int stayedOpen = 0;
    QTimer closer;
    closer.setInterval(500);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* open = QApplication::activeModalWidget()) {
            ++stayedOpen;
            open->close();
        }
    });
    QTimer::singleShot(0, &wnd, [&] {
        closer.start();
        QWidget* dialog = QApplication::activeModalWidget();
        auto* file = dialog ? dialog->findChild<QLineEdit*>("filename") : nullptr;
        if (file) shownFile = file->text();
        for (auto* button : dialog ? dialog->findChildren<QPushButton*>() : QList<QPushButton*>())
            if (button->isVisible() && button->text().remove('&') == "OK") return button->click();
    });
    wnd.APrinterSettings->trigger();
    closer.stop();
    EXPECT_EQ(stayedOpen, 0);
    EXPECT_EQ(shownFile.toStdString(), documents + "Untitled.pdf");
    EXPECT_TRUE(platform::Printer().FileName.empty());

    // Print goes on asking for the file, every time.
    int asked = 0;
    wnd.AskPrintFileName = [&](const std::string& proposed) {
        ++asked;
        EXPECT_EQ(proposed, documents + "Untitled.pdf");
        return asked == 1 ? pdf_ : std::string();
    };
    wnd.APrint->trigger();
    EXPECT_EQ(PdfPages(pdf_), 1);
    wnd.APrint->trigger();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(errors_.empty());
}

TEST_F(PrintEngineTest, AnExistingChosenFileIsReplacedOnlyAfterTheQuestion) {
    TMainWnd wnd;
    SetUpMainWindow(wnd, {'A', 'B'});
    std::vector<std::string> proposed;
    wnd.AskPrintFileName = [&](const std::string& name) {
        proposed.push_back(name);
        return std::string();
    };
    // pdf_ was chosen in the printer dialog and does not exist yet: printed without a question.
    MessageBoxWatcher answerer;
    answerer.answer = QMessageBox::No;
    wnd.APrint->trigger();
    EXPECT_EQ(PdfPages(pdf_), 2);
    EXPECT_TRUE(answerer.texts.empty());
    EXPECT_NE(PrintedFileNote(wnd).find(pdf_), std::string::npos);

    // It exists now. No: the file dialog opens on it; cancelled there, nothing is printed and
    // the status bar no longer speaks of the earlier job.
    std::ofstream(pdf_, std::ios::binary) << "kept";
    wnd.APrint->trigger();
    EXPECT_EQ(answerer.texts, QStringList{QString::fromStdString(
                                  pdf_ + " already exists.\nDo you want to replace it?")});
    EXPECT_EQ(proposed, std::vector<std::string>{pdf_});
    EXPECT_EQ(FileContent(pdf_), "kept");
    EXPECT_EQ(PrintedFileNote(wnd), "");

    // Yes: replaced.
    answerer.answer = QMessageBox::Yes;
    wnd.APrint->trigger();
    EXPECT_EQ(answerer.texts.size(), 2);
    EXPECT_EQ(proposed.size(), 1u);
    EXPECT_EQ(PdfPages(pdf_), 2);
    EXPECT_NE(PrintedFileNote(wnd).find(pdf_), std::string::npos);
    EXPECT_TRUE(errors_.empty());
}

// A print whose file does not fit on the disk is a failed print: the error names the file and the
// system's reason, the status bar names no file, and an earlier file of that name is whole, with
// nothing beside it. Every print after it comes out whole: File > Print, the preview's Print
// button, and Print after the printer set-up's OK.
TEST_F(PrintEngineTest, APrintThatDoesNotFitFailsAndTheNextPrintsAreWhole) {
    const SmallDisk disk(8 * 1024);
    if (!disk.Usable()) GTEST_SKIP() << disk.Why();
    TPrintPreviewWnd preview;
    TPrintPreviewWnd* const programPreview = Printing::ProgramPreviewWindow();
    Printing::SetProgramWindows(&preview, nullptr);
    TMainWnd wnd;
    SetUpMainWindow(wnd, {'A', 'B'});
    wnd.AskReplaceFile = [](const std::string&) { return true; };
    const std::string full = (disk / "full.pdf").string();
    std::ofstream(full, std::ios::binary) << "kept";
    platform::Printer().FileName = full;
    {
        const SmallDisk::Limit limit(disk);
        wnd.APrint->trigger();
    }
    const std::string error = errors_.empty() ? std::string() : errors_.front();
    EXPECT_EQ(errors_.size(), 1u);
    EXPECT_NE(error.find(full), std::string::npos) << error;
    EXPECT_NE(error.find(disk.Reason()), std::string::npos) << error;
    EXPECT_EQ(PrintedFileNote(wnd), "");
    const std::string kept = FileContent(full);
    EXPECT_TRUE(kept == "kept") << kept.size() << " bytes";
    EXPECT_EQ(FilesIn(disk.path()), std::vector<std::string>{"full.pdf"});

    errors_.clear();
    const auto printedWhole = [&](const std::string& file) {
        EXPECT_EQ(PdfPages(file), 2);
        EXPECT_EQ(PrintedFileNote(wnd), "Printed to " + file);
        EXPECT_TRUE(errors_.empty());
        std::filesystem::remove(file);
    };
    platform::Printer().FileName = pdf_;
    wnd.APrint->trigger();
    printedWhole(pdf_);

    QTimer::singleShot(0, &preview, [&] { preview.BPrint->click(); });
    wnd.APreview->trigger();
    printedWhole(pdf_);

    const std::string chosen = (scratch_ / "chosen.pdf").string();
    ConfirmPrinterSetup(wnd, *wnd.APrinterSettings, chosen);
    ASSERT_EQ(platform::Printer().FileName, chosen);
    wnd.APrint->trigger();
    printedWhole(chosen);
    Printing::SetProgramWindows(programPreview, nullptr);
}

// Print proposes the project's name in the documents folder, or in the home folder while there is
// none; a chosen folder that does not exist is named.
TEST_F(PrintEngineTest, PrintProposesAFolderThatExistsAndNamesAMissingOne) {
    const std::filesystem::path home = scratch_ / "home";
    const ScratchHome scratchHome(home);
    TMainWnd wnd;
    SetUpMainWindow(wnd, {'A'});
    platform::Printer().FileName.clear();
    const std::string missing = (scratch_ / "gone").string();
    std::vector<std::string> proposed;
    wnd.AskPrintFileName = [&](const std::string& name) {
        proposed.push_back(name);
        return missing + "/print.pdf";
    };
    wnd.APrint->trigger();
    EXPECT_EQ(errors_, std::vector<std::string>{"The print could not be written to " + missing +
                                                "/print.pdf: The folder \"" + missing +
                                                "\" does not exist."});
    EXPECT_EQ(PrintedFileNote(wnd), "");

    std::filesystem::create_directories(home / "Documents");
    wnd.APrint->trigger();
    EXPECT_EQ(proposed, (std::vector<std::string>{(home / "Untitled.pdf").string(),
                                                  (home / "Documents" / "Untitled.pdf").string()}));
}

// The note of the printed file speaks the language chosen, and goes when another project comes.
TEST_F(PrintEngineTest, ThePrintedFileNoteFollowsTheLanguageAndTheProject) {
    registerGuiLanguages();
    TMainWnd wnd;
    SetUpMainWindow(wnd, {'A'});
    wnd.APrint->trigger();
    EXPECT_EQ(PrintedFileNote(wnd), "Printed to " + pdf_);
    wnd.ShowLanguageDialog = [] { return GUILanguages()->FindByCode(LANG_DE)->Load(); };
    wnd.ALanguage->trigger();
    EXPECT_EQ(PrintedFileNote(wnd), "Gedruckt in " + pdf_);
    GUILanguages()->FindByCode(LANG_EN)->Load();

    wnd.AskReplaceFile = [](const std::string&) { return true; };
    wnd.ANew->trigger();
    EXPECT_EQ(PrintedFileNote(wnd), "");

    const std::string project = (scratch_ / "project.ltp").string();
    wnd.AskSaveFileName = [&](const std::string&) { return project; };
    ASSERT_TRUE(wnd.SaveProjectAs());
    wnd.APrint->trigger();
    EXPECT_EQ(PrintedFileNote(wnd), "Printed to " + pdf_);
    wnd.AskOpenFileName = [&] { return project; };
    wnd.AOpen->trigger();
    EXPECT_EQ(wnd.FileName(), project);
    EXPECT_EQ(PrintedFileNote(wnd), "");
    EXPECT_TRUE(errors_.empty());
    GUILanguages()->Clear();
}

// Cancel in the progress window at the engine's `check`-th look at it (1 after loading, 2 after
// building the tree, 3 after pagination). Each look runs the posted events once, so a chain of
// queued calls reaches the wanted one.
void CancelAtCheck(TPreviewProgressWnd& progress, int check) {
    if (check == 1) {
        QMetaObject::invokeMethod(
            &progress, [&progress] { progress.BCancel->click(); }, Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(
        &progress, [&progress, check] { CancelAtCheck(progress, check - 1); },
        Qt::QueuedConnection);
}

TEST_F(PrintEngineTest, CancelInTheProgressWindowStopsTheJob) {
    // The progress window's texts come from the language library.
    registerGuiLanguages();
    TPreviewProgressWnd progress;
    TPrintPreviewWnd* preview = Printing::ProgramPreviewWindow();
    Printing::SetProgramWindows(preview, &progress);
    auto project = MakeProject({"AB"});
    vcl::TStringList markup = Markup(project.get());

    // Before the printer job starts: nothing is printed.
    CancelAtCheck(progress, 1);
    EXPECT_FALSE(Printing::PrintDocument(markup, true));
    EXPECT_FALSE(std::filesystem::exists(pdf_));
    EXPECT_FALSE(progress.isVisible());

    // After the job has started: it is aborted, not closed as if complete.
    CancelAtCheck(progress, 3);
    EXPECT_FALSE(Printing::PrintDocument(markup, true));
    EXPECT_TRUE(platform::Printer().Aborted());
    EXPECT_FALSE(platform::Printer().Printing());
    EXPECT_FALSE(std::filesystem::exists(pdf_));

    // The preview is not shown: a look at the window queued behind the cancel would run in its
    // modal loop.
    TPrintPreviewWnd window;
    bool shown = false;
    CancelAtCheck(progress, 1);
    QMetaObject::invokeMethod(
        &window,
        [&] {
            shown = window.isVisible();
            if (shown) window.BPrint->click();
        },
        Qt::QueuedConnection);
    EXPECT_EQ(Printing::PreviewDocument(markup, true, &window), 2);
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(shown);

    // The next job starts with the window's status reset.
    EXPECT_TRUE(Printing::PrintDocument(markup, true));
    EXPECT_EQ(PdfPages(pdf_), 2);
    Printing::SetProgramWindows(preview, nullptr);
}

TEST_F(PrintEngineTest, JobNameIsTheTrimmedDocumentTitle) {
    auto project = MakeProject({"A"});
    vcl::TStringList markup = Markup(project.get());
    ASSERT_EQ(markup.Get(0), "<document><head><title></title>");
    markup.Put(0, "<document><head><title>  Gravestone \t</title>");
    ASSERT_TRUE(Printing::PrintDocument(markup, false));
    EXPECT_EQ(platform::Printer().Title, "Gravestone");
    EXPECT_EQ(PdfPages(pdf_), 1);
}

TEST_F(PrintEngineTest, RefusedMarkupPrintsNothing) {
    vcl::TStringList markup;
    markup.Add("<document><head>");
    EXPECT_FALSE(Printing::PrintDocument(markup, false));
    EXPECT_FALSE(std::filesystem::exists(pdf_));
    EXPECT_EQ(Printing::RenderParams.lpXMLBuffer, nullptr);
}

TEST_F(PrintEngineTest, PreviewLeavesScreenResolutionAndPaperForTheNextJob) {
    TPrintPreviewWnd window;
    auto project = MakeProject({"AB"});
    vcl::TStringList markup = Markup(project.get());
    int pagesShown = -1;
    QTimer::singleShot(0, &window, [&] {
        pagesShown = static_cast<int>(Folvane_GetPageCount(window.RendObj()));
        window.BPrint->click();
    });
    EXPECT_EQ(Printing::PreviewDocument(markup, false, &window), 1);
    EXPECT_EQ(pagesShown, 2);
    EXPECT_EQ(window.Script(), &markup);
    // A4 at 600 dpi is about 4960 x 7016 device pixels: at 96 pixels per inch 793 x 1122.
    EXPECT_EQ(window.PageWidth(), 793);
    EXPECT_EQ(window.PageHeight(), 1122);

    ASSERT_TRUE(Printing::PrintDocument(markup, false));
    EXPECT_EQ(Printing::RenderParams.uResolution, 96u);
    EXPECT_EQ(Printing::RenderParams.uPhysicalWidth, 793u);
    EXPECT_EQ(Printing::RenderParams.uPhysicalHeight, 1122u);
    EXPECT_EQ(PdfPages(pdf_), 2);
}

TEST_F(PrintEngineTest, PrecisePreviewRendersAtThePrintersResolution) {
    TPrintPreviewWnd window;
    auto project = MakeProject({"A"});
    vcl::TStringList markup = Markup(project.get());
    long ink = 0;
    QTimer::singleShot(0, &window, [&] {
        const QImage page = window.Image->grab().toImage();
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 128) ++ink;
        window.BClose->click();
    });
    EXPECT_EQ(Printing::PreviewDocument(markup, false, &window, true), 2);
    EXPECT_TRUE(window.PrecisePreview());
    EXPECT_EQ(Printing::RenderParams.uResolution, 600u);
    EXPECT_EQ(Printing::RenderParams.uPhysicalWidth,
              uint32_t(win::GetDeviceCaps(platform::Printer().Handle(), win::PHYSICALWIDTH)));
    // The page on screen keeps the screen's size; the picture is drawn down into it.
    EXPECT_EQ(window.PageWidth(), 793);
    EXPECT_GT(ink, 1000);
}

TEST_F(PrintEngineTest, ClosedPreviewAnswersCancel) {
    TPrintPreviewWnd window;
    auto project = MakeProject({"A"});
    vcl::TStringList markup = Markup(project.get());
    QTimer::singleShot(0, &window, [&] { window.close(); });
    EXPECT_EQ(Printing::PreviewDocument(markup, false, &window), 2);
    // The renderer of the preview is gone with it.
    EXPECT_EQ(Folvane_GetPageCount(window.RendObj()), 0u);
}

} // namespace
