// What playing a metafile onto a device context needs beside the record formats: the objects the
// metafile creates, its own mapping and world transform composed onto the device context's, its
// saved states, its clip inside the caller's clip, and the path it builds. Both record players
// draw through this class with the metafile's logical coordinates.
#pragma once

#include "platform/gdi.h"

#include <QPolygonF>
#include <QTransform>

#include <cstdint>
#include <vector>

namespace platform::metafile {

// Mapping modes whose extents the metafile sets; GDI ignores extents in the others.
inline bool scaledMode(int mode) {
    return mode == win::MM_ISOTROPIC || mode == win::MM_ANISOTROPIC;
}

// The mapping a metafile sets for itself: its logical coordinates to its device space.
struct Mapping {
    int mode = win::MM_TEXT;
    win::POINT windowOrg = {0, 0};
    win::SIZE windowExt = {1, 1};
    win::POINT viewportOrg = {0, 0};
    win::SIZE viewportExt = {1, 1};
    QTransform world;
};

class Player {
public:
    // Saves the device context's state and starts from GDI's default attributes. `frameToDc`
    // takes the metafile's device space to the device context's logical coordinates;
    // `pixelsPerMm` sizes the fixed metric mapping modes.
    Player(win::HDC dc, const QTransform& frameToDc, QPointF pixelsPerMm, size_t objectSlots,
           const Mapping& initial);
    // Gives the device context back as it was and deletes every object the metafile made.
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    bool ready() const { return ready_; }
    win::HDC dc() const { return dc_; }
    // A record that could not be played makes the whole play answer FALSE.
    void fail() { ok_ = false; }
    bool ok() const { return ok_; }

    // --- Mapping ---
    Mapping& mapping() { return mapping_; }
    // Call after changing the mapping; false (and the old mapping kept) when it cannot be used.
    bool applyMapping(const Mapping& changed);
    bool setWorld(const win::XFORM& x);
    bool modifyWorld(const win::XFORM& x, win::DWORD mode);
    void save();
    // Counts back from the newest of the metafile's own saved states (never the caller's).
    bool restore(int relative);

    // --- Objects ---
    size_t objectCount() const { return objects_.size(); }
    // The lowest free slot (Windows metafiles fill slots that way), or objectCount() when all are
    // used.
    size_t freeSlot() const;
    // Takes ownership of `object` (which may be null: a placeholder that selects nothing).
    bool putObject(size_t index, win::HGDIOBJ object);
    bool selectObject(uint32_t index);
    bool deleteObject(uint32_t index);

    // --- Clipping ---
    bool intersectClip(int left, int top, int right, int bottom);
    bool excludeClip(int left, int top, int right, int bottom);
    // Rectangles in the metafile's device space; none with RGN_COPY restores the caller's clip.
    bool selectClip(const std::vector<win::RECT>& rects, int mode);

    // --- Lines and shapes (into the path while one is open) ---
    bool moveTo(int x, int y);
    bool lineTo(int x, int y);
    bool polyline(const std::vector<win::POINT>& points);
    bool polylineTo(const std::vector<win::POINT>& points);
    bool polyBezier(const std::vector<win::POINT>& points);
    bool polyBezierTo(const std::vector<win::POINT>& points);
    bool polygon(const std::vector<win::POINT>& points);
    bool polyPolygon(const std::vector<win::POINT>& points, const std::vector<win::INT>& counts);
    bool polyPolyline(const std::vector<win::POINT>& points, const std::vector<win::INT>& counts);
    bool rectangle(int left, int top, int right, int bottom);
    bool ellipse(int left, int top, int right, int bottom);

    // --- Paths ---
    bool inPath() const { return pathOpen_; }
    void beginPath();
    void endPath() { pathOpen_ = false; }
    void abortPath();
    void closeFigure();
    bool fillPath();
    bool strokePath();
    bool strokeAndFillPath();

private:
    struct Figure {
        QPolygonF points; // device pixels
        bool closed = false;
    };
    struct Saved {
        Mapping mapping;
    };

    QTransform logicalToDevice(const Mapping& m) const;
    bool applyTransform(const QTransform& t);
    QPointF toDevice(int x, int y) const { return current_.map(QPointF(x, y)); }
    QPointF position() const;
    bool addPathPoint(const QPointF& p);
    void startFigure(const QPointF& p);
    void addBezier(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3);
    bool addPathPolygon(const std::vector<win::POINT>& points, size_t start, size_t count);
    bool drawPath(bool fill, bool stroke);
    void beginPathDrawing();
    bool clipWith(win::HRGN device, int mode);
    void dispose(win::HGDIOBJ object);

    win::HDC dc_;
    int savedLevel_ = 0;
    bool ready_ = false;
    bool ok_ = true;
    QTransform frameToDevice_;
    QPointF pixelsPerMm_;
    QTransform current_; // logical to device pixels
    Mapping mapping_;
    std::vector<Saved> saved_;
    struct Slot {
        win::HGDIOBJ object = nullptr;
        bool used = false;
    };
    std::vector<Slot> objects_;
    std::vector<win::HGDIOBJ> retired_; // deleted by the metafile while still selected
    win::HRGN callerClip_ = nullptr;
    bool pathOpen_ = false;
    std::vector<Figure> path_;
    size_t pathPoints_ = 0;
    bool pathOverflow_ = false;
};

} // namespace platform::metafile
