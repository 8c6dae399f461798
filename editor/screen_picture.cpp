#include "editor/screen_picture.h"

#include "editor/worker_threads.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

namespace {

// Rows converted at once: a band stays in the cache between its conversion and its paint.
constexpr int BandRows = 32;
// Bands converted ahead of the one being painted, each in a buffer of its own.
constexpr int BandsAhead = 4;
// Parts of rows converted at once straight into an image: enough for the threads to share them
// evenly when one comes late.
constexpr int ImageParts = 8;

// Paints `shown` band by band: the workers convert the next bands while the painter copies the
// current one (or this thread converts it, when no worker has come to it). A buffer's memory is
// asked for anew before each conversion into it, so a painter that kept the image drawn from it
// keeps the pixels it was given.
void PaintInBands(QPainter& painter, const QRect& shown, const TDibCanvas& picture) {
    const int bands = (shown.height() + BandRows - 1) / BandRows;
    auto bandArea = [&](int band) {
        const int top = shown.top() + band * BandRows;
        return QRect(shown.left(), top, shown.width(),
                     std::min(BandRows, shown.bottom() + 1 - top));
    };
    std::vector<QImage> buffers;
    for (int i = 0; i < std::min(bands, BandsAhead); ++i) {
        buffers.emplace_back(shown.width(), BandRows, QImage::Format_RGB32);
        if (buffers.back().isNull()) return;
    }
    auto convert = [&](int band) {
        QImage& buffer = buffers[std::size_t(band % BandsAhead)];
        return ViewWorkers().Run(
            [&picture, area = bandArea(band), rows = buffer.bits(),
             bytesPerLine = buffer.bytesPerLine()] { picture.CopyTo(area, rows, bytesPerLine); });
    };
    // Declared after the buffers: on every way out the conversions are waited for first.
    std::deque<TRunningTask> converting;
    for (int band = 0; band < int(buffers.size()); ++band)
        converting.push_back(convert(band));
    for (int band = 0; band < bands; ++band) {
        converting.front().Wait();
        converting.pop_front();
        const QRect area = bandArea(band);
        const QImage& buffer = buffers[std::size_t(band % BandsAhead)];
        // The last band may have fewer rows: a view of the buffer's first ones.
        if (area.height() == BandRows)
            painter.drawImage(area.topLeft(), buffer);
        else
            painter.drawImage(area.topLeft(),
                              QImage(buffer.constBits(), area.width(), area.height(),
                                     buffer.bytesPerLine(), QImage::Format_RGB32));
        if (band + BandsAhead < bands) converting.push_back(convert(band + BandsAhead));
    }
}

// The image that a painter's engine writes into, when the picture's colours may go into it as they
// are at `target`, in its pixels: 32-bit pixels that hold an opaque colour unchanged, the colour
// neither faded nor blended, and the target on the image and inside every clip. Null otherwise.
QImage* ImageTakingColoursAsTheyAre(QPainter& painter, const QRect& target) {
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster) return nullptr;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    const QPainter::CompositionMode mode = painter.compositionMode();
    if (painter.opacity() != 1.0 ||
        (mode != QPainter::CompositionMode_SourceOver && mode != QPainter::CompositionMode_Source))
        return nullptr;
    const QRegion systemClip = engine->systemClip();
    if (painter.hasClipping() || !image->rect().contains(target) ||
        (!systemClip.isEmpty() && !(QRegion(target) - systemClip).isEmpty()))
        return nullptr;
    return image;
}

// Converts `shown` straight into `image` at `target`. Colours that a core's own cache holds are
// converted here, where they were drawn; more go in parts of rows that the workers take from the
// first and this thread from the last.
void PaintIntoImage(QImage& image, const QRect& target, const QRect& shown,
                    const TDibCanvas& picture) {
    // The memory the engine paints into: asking for it writable could hand back a copy.
    uchar* first =
        const_cast<uchar*>(image.constBits()) + target.y() * image.bytesPerLine() + target.x() * 4;
    const qsizetype bytesPerLine = image.bytesPerLine();
    if (std::int64_t(shown.width()) * shown.height() * 3 <= CoreCacheBytes) {
        picture.CopyTo(shown, first, bytesPerLine);
        return;
    }
    const int partRows = (shown.height() + ImageParts - 1) / ImageParts;
    std::vector<TRunningTask> parts;
    parts.reserve(ImageParts);
    for (int top = 0; top < shown.height(); top += partRows) {
        const QRect rows(shown.left(), shown.top() + top, shown.width(),
                         std::min(partRows, shown.height() - top));
        parts.push_back(
            ViewWorkers().Run([&picture, rows, out = first + top * bytesPerLine, bytesPerLine] {
                picture.CopyTo(rows, out, bytesPerLine);
            }));
    }
    for (auto part = parts.rbegin(); part != parts.rend(); ++part)
        part->Wait();
}

} // namespace

void PaintScreenPicture(QPainter& painter, const QRect& area, const TDibCanvas& picture) {
    const QRect shown = area.intersected(QRect(0, 0, picture.Width(), picture.Height()));
    if (shown != area) painter.fillRect(area, Qt::white);
    if (shown.isEmpty()) return;
    // The picture's colours as they are, pixel for pixel. Where a painter only moves whole pixels
    // they go straight into the image it paints on, when that takes them unchanged, or else in
    // bands; any other painter gets the area in one piece, so that no band edge can show.
    const QTransform moves = painter.deviceTransform();
    const bool wholePixels = moves.type() <= QTransform::TxTranslate &&
                             moves.dx() == std::trunc(moves.dx()) &&
                             moves.dy() == std::trunc(moves.dy());
    if (!wholePixels) {
        painter.drawImage(shown.topLeft(), picture.Copy(shown));
        return;
    }
    const QRect target = shown.translated(int(moves.dx()), int(moves.dy()));
    if (QImage* image = ImageTakingColoursAsTheyAre(painter, target))
        PaintIntoImage(*image, target, shown, picture);
    else
        PaintInBands(painter, shown, picture);
}
