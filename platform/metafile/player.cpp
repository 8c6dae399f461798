/*
 * Replays drawing records onto a caller's device context through one Player, whose constructor
 * saves the context and whose destructor restores it and deletes the GDI objects the replay
 * created. Mapping records (world transform, page mapping, save and restore) each build a complete
 * logical-to-device QTransform from world, page, frame and caller parts and install it afresh,
 * keeping mapping_ and current_ in step with the context. Drawing calls go straight to GDI unless
 * a path is open. Inside a path they collect figures of device-pixel points, which fillPath,
 * strokePath and strokeAndFillPath render at sixteenth-pixel precision and then discard.
 */
#include "platform/metafile/player.h"

#include <algorithm>
#include <cmath>

namespace platform::metafile {

namespace {

// Path points a metafile may collect before the path is dropped.
constexpr size_t pathPointLimit = size_t(1) << 20;
// Window extent that carries a scale as the viewport's share of it.
constexpr double extentScale = 65536;
// Paths are filled in sixteenths of a device pixel.
constexpr int pathUnits = 16;

// Refuses non-finite coefficients, coefficients beyond 1e9 in size, and near-singular transforms
// whose determinant is within 1e-12 of zero, so a collapsing or exploding mapping never reaches
// the device context.
bool finite(const QTransform& t) {
    for (double v : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()})
        if (!std::isfinite(v) || std::fabs(v) > 1e9) return false;
    return std::fabs(t.determinant()) > 1e-12;
}

bool toTransform(const win::XFORM& x, QTransform& out) {
    out = QTransform(x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy);
    return finite(out);
}

win::XFORM toXform(const QTransform& t) {
    return {float(t.m11()), float(t.m12()), float(t.m21()),
            float(t.m22()), float(t.dx()),  float(t.dy())};
}

// The caller's logical coordinates to device pixels, the way the layer maps them.
QTransform callerTransform(win::HDC dc) {
    QTransform world;
    win::XFORM x{};
    if (win::GetGraphicsMode(dc) == win::GM_ADVANCED && win::GetWorldTransform(dc, &x))
        world = QTransform(x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy);
    win::POINT wo{}, vo{};
    win::SIZE we{1, 1}, ve{1, 1};
    win::GetWindowOrgEx(dc, &wo);
    win::GetViewportOrgEx(dc, &vo);
    double sx = 1, sy = 1;
    // The page scale is taken only outside MM_TEXT with nonzero window extents. Example: window
    // origin 10, window extent 100, viewport extent 200 and viewport origin 0 give sx = 2 and dx =
    // 0 - 10 * 2 = -20.
    if (win::GetMapMode(dc) != win::MM_TEXT && win::GetWindowExtEx(dc, &we) &&
        win::GetViewportExtEx(dc, &ve) && we.cx != 0 && we.cy != 0) {
        sx = double(ve.cx) / we.cx;
        sy = double(ve.cy) / we.cy;
    }
    return world * QTransform(sx, 0, 0, sy, vo.x - wo.x * sx, vo.y - wo.y * sy);
}

// Metric modes negate y, so logical y grows upward; at 96/25.4 pixels per millimetre, MM_LOMETRIC
// gives sx of about 0.378 and sy of about -0.378. The isotropic mode keeps each sign but takes the
// smaller magnitude, so sx 2 and sy -3 become 2 and -2. Other modes keep scale 1 but still apply
// both origins. applyMapping refuses zero extents before this divides.
QTransform pageTransform(const Mapping& m, QPointF pixelsPerMm) {
    double sx = 1, sy = 1;
    auto metric = [&](double mm) {
        sx = pixelsPerMm.x() * mm;
        sy = -pixelsPerMm.y() * mm;
    };
    switch (m.mode) {
    case win::MM_LOMETRIC:
        metric(0.1);
        break;
    case win::MM_HIMETRIC:
        metric(0.01);
        break;
    case win::MM_LOENGLISH:
        metric(0.254);
        break;
    case win::MM_HIENGLISH:
        metric(0.0254);
        break;
    case win::MM_TWIPS:
        metric(25.4 / 1440);
        break;
    case win::MM_ISOTROPIC:
    case win::MM_ANISOTROPIC:
        sx = double(m.viewportExt.cx) / m.windowExt.cx;
        sy = double(m.viewportExt.cy) / m.windowExt.cy;
        if (m.mode == win::MM_ISOTROPIC) {
            const double unit = std::min(std::fabs(sx), std::fabs(sy));
            sx = std::copysign(unit, sx);
            sy = std::copysign(unit, sy);
        }
        break;
    default:
        break;
    }
    return QTransform(sx, 0, 0, sy, m.viewportOrg.x - m.windowOrg.x * sx,
                      m.viewportOrg.y - m.windowOrg.y * sy);
}

// Clamping to ±1e9 keeps the int conversion in range; floor of v + 0.5 rounds halves upward, so
// 2.5 gives 3 and -2.5 gives -2.
int roundTo(double v) {
    return static_cast<int>(std::floor(std::clamp(v, -1e9, 1e9) + 0.5));
}

} // namespace

Player::Player(win::HDC dc, const QTransform& frameToDc, QPointF pixelsPerMm, size_t objectSlots,
               const Mapping& initial)
    : dc_(dc), pixelsPerMm_(pixelsPerMm), objects_(objectSlots) {
    savedLevel_ = win::SaveDC(dc);
    // When the context cannot be saved, nothing is changed, and the destructor then does nothing
    // either.
    if (savedLevel_ == 0) return;
    // This is read before applyMapping replaces the context's mapping, so the frame lands where
    // the caller's own coordinates would place it.
    frameToDevice_ = frameToDc * callerTransform(dc);
    win::HRGN clip = win::CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn returns 1 only when a clip region is set; the copy confines later clip selections
    // and is reinstated for an empty RGN_COPY.
    if (win::GetClipRgn(dc, clip) == 1)
        callerClip_ = clip;
    else
        win::DeleteObject(clip);
    // A metafile starts from the attributes of a new device context.
    win::SelectObject(dc, win::GetStockObject(win::BLACK_PEN));
    win::SelectObject(dc, win::GetStockObject(win::WHITE_BRUSH));
    win::SelectObject(dc, win::GetStockObject(win::SYSTEM_FONT));
    win::SetTextColor(dc, win::RGB(0, 0, 0));
    win::SetBkColor(dc, win::RGB(255, 255, 255));
    win::SetBkMode(dc, win::OPAQUE);
    win::SetPolyFillMode(dc, win::ALTERNATE);
    win::SetTextAlign(dc, 0);
    win::MoveToEx(dc, 0, 0, nullptr);
    // ready_ is false when the initial mapping has zero extents or does not give a finite
    // transform.
    ready_ = applyMapping(initial);
}

Player::~Player() {
    if (savedLevel_ == 0) return;
    // Restoring first deselects the replay's objects, so the deletions that follow, including
    // those dispose had to postpone, can succeed.
    win::RestoreDC(dc_, savedLevel_);
    for (Slot& slot : objects_)
        if (slot.object != nullptr) win::DeleteObject(slot.object);
    for (win::HGDIOBJ object : retired_)
        win::DeleteObject(object);
    if (callerClip_ != nullptr) win::DeleteObject(callerClip_);
}

QTransform Player::logicalToDevice(const Mapping& m) const {
    return m.world * pageTransform(m, pixelsPerMm_) * frameToDevice_;
}

bool Player::applyMapping(const Mapping& changed) {
    // Zero extents are refused whatever the mode. mapping_ and current_ change only on success, so
    // a refused record leaves the previous mapping in force.
    const bool extentsUsable = changed.windowExt.cx != 0 && changed.windowExt.cy != 0 &&
                               changed.viewportExt.cx != 0 && changed.viewportExt.cy != 0;
    if (!extentsUsable) return false;
    const QTransform t = logicalToDevice(changed);
    if (!finite(t) || !applyTransform(t)) return false;
    mapping_ = changed;
    current_ = t;
    return true;
}

// Scales and moves alone are set as the device context's mapping, so that shapes keep the edge
// rules of the compatible graphics mode the metafile was most likely recorded in; anything that
// turns or shears needs the world transform of the advanced mode.
bool Player::applyTransform(const QTransform& t) {
    // Example: scale 0.5 with offset (10, 20) gives ex = 32768, so a window extent of 65536
    // against a viewport extent of 32768 yields 0.5 in steps of 1/65536, and the viewport origin
    // carries the offset. fitsExtents keeps every value a valid int and the scale at least
    // 1/65536.
    const double ex = t.m11() * extentScale;
    const double ey = t.m22() * extentScale;
    const bool fitsExtents = std::fabs(ex) >= 1 && std::fabs(ey) >= 1 && std::fabs(ex) < 2e9 &&
                             std::fabs(ey) < 2e9 && std::fabs(t.dx()) < 1e9 &&
                             std::fabs(t.dy()) < 1e9;
    if (t.m12() == 0 && t.m21() == 0 && fitsExtents) {
        // The world transform can only be reset in the advanced mode, so the mode is switched
        // there and back.
        win::SetGraphicsMode(dc_, win::GM_ADVANCED);
        win::ModifyWorldTransform(dc_, nullptr, win::MWT_IDENTITY);
        win::SetGraphicsMode(dc_, win::GM_COMPATIBLE);
        win::SetMapMode(dc_, win::MM_ANISOTROPIC);
        win::SetWindowOrgEx(dc_, 0, 0, nullptr);
        win::SetWindowExtEx(dc_, int(extentScale), int(extentScale), nullptr);
        win::SetViewportExtEx(dc_, roundTo(ex), roundTo(ey), nullptr);
        win::SetViewportOrgEx(dc_, roundTo(t.dx()), roundTo(t.dy()), nullptr);
        return true;
    }
    win::SetGraphicsMode(dc_, win::GM_ADVANCED);
    // MM_TEXT with zero origins makes the page mapping the identity, leaving the whole transform
    // to the world transform.
    win::SetMapMode(dc_, win::MM_TEXT);
    win::SetWindowOrgEx(dc_, 0, 0, nullptr);
    win::SetViewportOrgEx(dc_, 0, 0, nullptr);
    const win::XFORM x = toXform(t);
    return win::SetWorldTransform(dc_, &x) != win::FALSE;
}

bool Player::setWorld(const win::XFORM& x) {
    Mapping m = mapping_;
    if (!toTransform(x, m.world)) return false;
    return applyMapping(m);
}

bool Player::modifyWorld(const win::XFORM& x, win::DWORD mode) {
    Mapping m = mapping_;
    QTransform given;
    // Mode 4 replaces the world transform with the given one.
    constexpr win::DWORD set = 4;
    if (mode == win::MWT_IDENTITY) {
        m.world = QTransform();
    } else if (!toTransform(x, given)) {
        return false;
    } else if (mode == win::MWT_LEFTMULTIPLY) {
        m.world = given * m.world;
    } else if (mode == win::MWT_RIGHTMULTIPLY) {
        m.world = m.world * given;
    } else if (mode == set) {
        m.world = given;
    } else {
        return false;
    }
    return applyMapping(m);
}

void Player::save() {
    // A mapping is pushed only for a successful save, keeping one saved_ entry per context level
    // the replay saved.
    if (win::SaveDC(dc_) == 0) return;
    saved_.push_back({mapping_});
}

bool Player::restore(int relative) {
    // Only relative levels within saved_ are accepted, so a restore never unwinds the
    // constructor's own save. Example: with three saves, -2 keeps one entry and reinstates
    // saved_[1], the mapping recorded by the second save.
    if (relative >= 0 || size_t(-int64_t(relative)) > saved_.size()) return false;
    if (!win::RestoreDC(dc_, relative)) return false;
    const size_t keep = saved_.size() - size_t(-int64_t(relative));
    const Mapping m = saved_[keep].mapping;
    saved_.resize(keep);
    return applyMapping(m);
}

size_t Player::freeSlot() const {
    for (size_t i = 0; i < objects_.size(); ++i)
        if (!objects_[i].used) return i;
    return objects_.size();
}

void Player::dispose(win::HGDIOBJ object) {
    // An object still selected cannot go yet; it goes once the caller's state is back.
    if (object != nullptr && !win::DeleteObject(object)) retired_.push_back(object);
}

bool Player::putObject(size_t index, win::HGDIOBJ object) {
    // An object with no valid slot is disposed at once so it cannot leak.
    if (index >= objects_.size()) {
        dispose(object);
        return false;
    }
    Slot& slot = objects_[index];
    // A slot reused without deletion releases its previous object first; a null object still marks
    // the slot used.
    dispose(slot.object);
    slot.object = object;
    slot.used = true;
    return true;
}

bool Player::selectObject(uint32_t index) {
    constexpr uint32_t stockFlag = 0x80000000;
    win::HGDIOBJ object = nullptr;
    // The high bit marks a stock object whose id is in the remaining bits; an unknown id makes
    // GetStockObject return null and the call fail.
    if (index & stockFlag) {
        object = win::GetStockObject(int(index & ~stockFlag));
    } else {
        if (index >= objects_.size() || !objects_[index].used) return false;
        object = objects_[index].object;
        // A kind of object the player stands in for selects nothing.
        if (object == nullptr) return true;
    }
    if (object == nullptr) return false;
    const win::HGDIOBJ old = win::SelectObject(dc_, object);
    return old != nullptr && old != win::HGDI_ERROR;
}

bool Player::deleteObject(uint32_t index) {
    if (index >= objects_.size() || !objects_[index].used) return false;
    dispose(objects_[index].object);
    objects_[index] = Slot{};
    return true;
}

bool Player::intersectClip(int left, int top, int right, int bottom) {
    return win::IntersectClipRect(dc_, left, top, right, bottom) != win::ERROR;
}

bool Player::excludeClip(int left, int top, int right, int bottom) {
    return win::ExcludeClipRect(dc_, left, top, right, bottom) != win::ERROR;
}

bool Player::clipWith(win::HRGN device, int mode) {
    // Copy, OR and XOR could widen the clip beyond the caller's, so the new region is first cut
    // down to it; AND and DIFF only shrink the clip. The passed region is changed in place.
    if (callerClip_ != nullptr && mode != win::RGN_AND && mode != win::RGN_DIFF)
        win::CombineRgn(device, device, callerClip_, win::RGN_AND);
    return win::ExtSelectClipRgn(dc_, device, mode) != win::ERROR;
}

bool Player::selectClip(const std::vector<win::RECT>& rects, int mode) {
    // Accepts the five combine modes from RGN_AND to RGN_COPY. An empty list with RGN_COPY
    // reinstates the caller's clip, or removes clipping when the caller had none.
    if (mode < win::RGN_AND || mode > win::RGN_COPY) return false;
    if (rects.empty()) {
        if (mode != win::RGN_COPY) return false;
        return win::ExtSelectClipRgn(dc_, callerClip_, win::RGN_COPY) != win::ERROR;
    }
    win::HRGN area = win::CreateRectRgn(0, 0, 0, 0);
    for (const win::RECT& r : rects) {
        // Clip rectangles go through frameToDevice_ alone, not the metafile's mapping. Normalizing
        // turns reversed corners into a positive size, and mapRect gives the bounding box of a
        // turned rectangle.
        const QRectF d = frameToDevice_.mapRect(
            QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)).normalized());
        win::HRGN part = win::CreateRectRgn(roundTo(d.left()), roundTo(d.top()), roundTo(d.right()),
                                            roundTo(d.bottom()));
        win::CombineRgn(area, area, part, win::RGN_OR);
        win::DeleteObject(part);
    }
    const bool done = clipWith(area, mode);
    win::DeleteObject(area);
    return done;
}

QPointF Player::position() const {
    win::POINT p{};
    win::GetCurrentPositionEx(dc_, &p);
    return toDevice(p.x, p.y);
}

void Player::startFigure(const QPointF& p) {
    if (!pathOpen_ || pathOverflow_) return;
    path_.push_back({});
    addPathPoint(p);
}

bool Player::addPathPoint(const QPointF& p) {
    if (!pathOpen_ || pathOverflow_) return false;
    // A path this long is dropped; the records up to its end still belong to it.
    if (pathPoints_ >= pathPointLimit) {
        path_.clear();
        pathOverflow_ = true;
        fail();
        return false;
    }
    if (path_.empty() || path_.back().closed) path_.push_back({});
    path_.back().points.append(p);
    ++pathPoints_;
    return true;
}

// Curves are kept as short lines, a few device pixels each.
void Player::addBezier(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3) {
    // Steps come from the control polygon's length divided by four, clamped to 1 through 64, so a
    // length of 100 gives 25 points. p0 is not added again, and t = 1 lands exactly on p3.
    const double length =
        QLineF(p0, p1).length() + QLineF(p1, p2).length() + QLineF(p2, p3).length();
    const int steps = int(std::clamp(length / 4, 1.0, 64.0));
    for (int i = 1; i <= steps; ++i) {
        const double t = double(i) / steps, u = 1 - t;
        addPathPoint(u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3);
    }
}

bool Player::addPathPolygon(const std::vector<win::POINT>& points, size_t start, size_t count) {
    if (count == 0) return true;
    startFigure(toDevice(points[start].x, points[start].y));
    for (size_t i = start + 1; i < start + count; ++i)
        addPathPoint(toDevice(points[i].x, points[i].y));
    return true;
}

bool Player::moveTo(int x, int y) {
    win::MoveToEx(dc_, x, y, nullptr);
    if (pathOpen_) startFigure(toDevice(x, y));
    return true;
}

bool Player::lineTo(int x, int y) {
    if (!pathOpen_) return win::LineTo(dc_, x, y) != win::FALSE;
    // With no open figure, the segment starts at the current position; moving the context
    // afterwards lets the next segment continue from here.
    if (path_.empty() || path_.back().closed) startFigure(position());
    addPathPoint(toDevice(x, y));
    win::MoveToEx(dc_, x, y, nullptr);
    return true;
}

bool Player::polyline(const std::vector<win::POINT>& points) {
    if (!pathOpen_) return win::Polyline(dc_, points.data(), int(points.size())) != win::FALSE;
    return addPathPolygon(points, 0, points.size());
}

bool Player::polylineTo(const std::vector<win::POINT>& points) {
    if (!pathOpen_)
        return win::PolylineTo(dc_, points.data(), win::DWORD(points.size())) != win::FALSE;
    for (const win::POINT& p : points)
        lineTo(p.x, p.y);
    return true;
}

bool Player::polyBezier(const std::vector<win::POINT>& points) {
    // Needs one start point plus three per curve, so 7 points make two curves.
    if (points.empty() || (points.size() - 1) % 3 != 0) return false;
    if (!pathOpen_)
        return win::PolyBezier(dc_, points.data(), win::DWORD(points.size())) != win::FALSE;
    win::MoveToEx(dc_, points[0].x, points[0].y, nullptr);
    startFigure(toDevice(points[0].x, points[0].y));
    return polyBezierTo({points.begin() + 1, points.end()});
}

bool Player::polyBezierTo(const std::vector<win::POINT>& points) {
    if (points.size() % 3 != 0) return false;
    if (!pathOpen_)
        return win::PolyBezierTo(dc_, points.data(), win::DWORD(points.size())) != win::FALSE;
    if (path_.empty() || path_.back().closed) startFigure(position());
    for (size_t i = 0; i < points.size(); i += 3) {
        // Each curve starts from the last collected point; if the point limit clears the path, the
        // loop stops.
        const QPointF from = path_.empty() ? position() : path_.back().points.back();
        addBezier(from, toDevice(points[i].x, points[i].y),
                  toDevice(points[i + 1].x, points[i + 1].y),
                  toDevice(points[i + 2].x, points[i + 2].y));
        if (path_.empty()) break;
    }
    if (!points.empty()) win::MoveToEx(dc_, points.back().x, points.back().y, nullptr);
    return true;
}

bool Player::polygon(const std::vector<win::POINT>& points) {
    if (!pathOpen_) return win::Polygon(dc_, points.data(), int(points.size())) != win::FALSE;
    addPathPolygon(points, 0, points.size());
    closeFigure();
    return true;
}

bool Player::polyPolygon(const std::vector<win::POINT>& points,
                         const std::vector<win::INT>& counts) {
    if (!pathOpen_)
        return win::PolyPolygon(dc_, points.data(), counts.data(), int(counts.size())) !=
               win::FALSE;
    size_t start = 0;
    for (win::INT n : counts) {
        addPathPolygon(points, start, size_t(n));
        closeFigure();
        start += size_t(n);
    }
    return true;
}

bool Player::polyPolyline(const std::vector<win::POINT>& points,
                          const std::vector<win::INT>& counts) {
    size_t start = 0;
    bool drawn = true;
    for (win::INT n : counts) {
        if (pathOpen_)
            addPathPolygon(points, start, size_t(n));
        else
            drawn = win::Polyline(dc_, points.data() + start, n) != win::FALSE && drawn;
        start += size_t(n);
    }
    return drawn;
}

bool Player::rectangle(int left, int top, int right, int bottom) {
    if (!pathOpen_) return win::Rectangle(dc_, left, top, right, bottom) != win::FALSE;
    addPathPolygon({{left, top}, {right, top}, {right, bottom}, {left, bottom}}, 0, 4);
    closeFigure();
    return true;
}

bool Player::ellipse(int left, int top, int right, int bottom) {
    if (!pathOpen_) return win::Ellipse(dc_, left, top, right, bottom) != win::FALSE;
    // Approximated by 64 points starting at the middle of the right edge, mapped through current_
    // directly.
    const QPointF centre((left + double(right)) / 2, (top + double(bottom)) / 2);
    const double rx = (right - double(left)) / 2, ry = (bottom - double(top)) / 2;
    constexpr int steps = 64;
    for (int i = 0; i < steps; ++i) {
        const double a = 2 * M_PI * i / steps;
        const QPointF p = current_.map(centre + QPointF(rx * std::cos(a), -ry * std::sin(a)));
        if (i == 0)
            startFigure(p);
        else
            addPathPoint(p);
    }
    closeFigure();
    return true;
}

void Player::beginPath() {
    abortPath();
    pathOpen_ = true;
}

void Player::abortPath() {
    path_.clear();
    pathPoints_ = 0;
    pathOpen_ = false;
    pathOverflow_ = false;
}

void Player::closeFigure() {
    if (!path_.empty()) path_.back().closed = true;
}

bool Player::fillPath() {
    return drawPath(true, false);
}

bool Player::strokePath() {
    return drawPath(false, true);
}

bool Player::strokeAndFillPath() {
    return drawPath(true, true);
}

// Saves the device context and maps sixteenths of device pixels, the units paths are kept in.
void Player::beginPathDrawing() {
    // The caller must undo this with RestoreDC(-1). A window extent of 16 against a viewport
    // extent of 1 makes a stored point (10.25, 3), scaled to (164, 48), land at device pixel
    // (10.25, 3).
    win::SaveDC(dc_);
    win::SetGraphicsMode(dc_, win::GM_ADVANCED);
    win::ModifyWorldTransform(dc_, nullptr, win::MWT_IDENTITY);
    win::SetGraphicsMode(dc_, win::GM_COMPATIBLE);
    win::SetMapMode(dc_, win::MM_ANISOTROPIC);
    win::SetWindowOrgEx(dc_, 0, 0, nullptr);
    win::SetViewportOrgEx(dc_, 0, 0, nullptr);
    win::SetWindowExtEx(dc_, pathUnits, pathUnits, nullptr);
    win::SetViewportExtEx(dc_, 1, 1, nullptr);
}

bool Player::drawPath(bool fill, bool stroke) {
    // Only a finished path that has not overflowed can be drawn, and a refused path is discarded
    // as well.
    if (pathOpen_ || pathOverflow_ || path_.empty()) {
        abortPath();
        return false;
    }
    std::vector<win::POINT> points;
    std::vector<win::INT> counts;
    std::vector<bool> closed;
    for (const Figure& f : path_) {
        if (f.points.size() < 2) continue;
        for (const QPointF& p : f.points)
            points.push_back({roundTo(p.x() * pathUnits), roundTo(p.y() * pathUnits)});
        counts.push_back(win::INT(f.points.size()));
        closed.push_back(f.closed);
    }
    // The pen's width follows the metafile's scale, as it would have while recording.
    const double penScale = std::sqrt(std::fabs(current_.determinant()));
    abortPath();
    if (counts.empty()) return true;

    bool drawn = true;
    if (fill) {
        // Filling uses the metafile's brush and fill mode with no pen, inside its own save and
        // restore.
        beginPathDrawing();
        win::SelectObject(dc_, win::GetStockObject(win::NULL_PEN));
        drawn =
            win::PolyPolygon(dc_, points.data(), counts.data(), int(counts.size())) != win::FALSE;
        win::RestoreDC(dc_, -1);
    }
    if (!stroke) return drawn;
    beginPathDrawing();
    win::HPEN wide = nullptr;
    win::LOGPEN pen{};
    // Only pens wider than one unit are scaled: width 3 with penScale 2 becomes 3 * 2 * 16 = 96
    // sixteenths, which is six device pixels.
    if (win::GetObject(win::GetCurrentObject(dc_, win::OBJ_PEN), sizeof(pen), &pen) ==
            sizeof(pen) &&
        pen.lopnWidth.x > 1) {
        wide = win::CreatePen(int(pen.lopnStyle), roundTo(pen.lopnWidth.x * penScale * pathUnits),
                              pen.lopnColor);
        if (wide != nullptr) win::SelectObject(dc_, wide);
    }
    win::SelectObject(dc_, win::GetStockObject(win::NULL_BRUSH));
    size_t start = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        const win::POINT* p = points.data() + start;
        // Closed figures are stroked with Polygon so the closing edge is drawn, while NULL_BRUSH
        // keeps the interior empty.
        const bool done = closed[i] ? win::Polygon(dc_, p, counts[i]) != win::FALSE
                                    : win::Polyline(dc_, p, counts[i]) != win::FALSE;
        drawn = drawn && done;
        start += size_t(counts[i]);
    }
    win::RestoreDC(dc_, -1);
    // The wide pen is deleted only after RestoreDC has deselected it.
    if (wide != nullptr) win::DeleteObject(wide);
    return drawn;
}

} // namespace platform::metafile
