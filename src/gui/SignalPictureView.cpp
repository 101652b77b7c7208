// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/SignalPictureView.h"

#include <QByteArray>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsSvgItem>
#include <QKeyEvent>
#include <QSvgRenderer>
#include <QWheelEvent>

#include <algorithm>

namespace varnetta {

namespace {

// Each wheel notch or key press multiplies the zoom by this, so two steps in give 1.5625.
constexpr double kZoomStep = 1.25;
// Zoom is counted against the fitted size, so this allows up to 40 times the fitted picture.
constexpr double kMaxZoom = 40.0;

}  // namespace

// The renderer is a child of the view, so it goes with the view; each picture item shares it.
SignalPictureView::SignalPictureView(QWidget* parent) : QGraphicsView(parent), renderer_(new QSvgRenderer(this)) {
  setScene(new QGraphicsScene(this));
  setDragMode(QGraphicsView::ScrollHandDrag);
  setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
  setRenderHint(QPainter::Antialiasing);
  setBackgroundBrush(Qt::white);
  setToolTip(QStringLiteral("Колесо мыши, + и − меняют масштаб, 0 вписывает картинку; её можно двигать мышью"));
  // The view starts out showing the hint.
  ShowPicture({});
}

SignalPictureView::~SignalPictureView() = default;

void SignalPictureView::ShowPicture(const std::string& svg) {
  // Clearing the scene deletes the old item, so item_ is reset before anything can use it.
  scene()->clear();
  item_ = nullptr;
  // An empty string and an SVG the renderer cannot load are treated alike: the hint is shown and
  // HasPicture is false.
  if (svg.empty() || !renderer_->load(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())))) {
    auto* hint = scene()->addSimpleText(QStringLiteral("Выберите строку в таблице результатов, чтобы увидеть сигнал"));
    hint->setBrush(Qt::gray);
    scene()->setSceneRect(hint->boundingRect());
    // The hint is shown unscaled, and with zoom_ at 1.0 a later resize calls FitPicture, which
    // does nothing without an item.
    resetTransform();
    zoom_ = 1.0;
    return;
  }
  item_ = new QGraphicsSvgItem;
  item_->setSharedRenderer(renderer_);
  scene()->addItem(item_);
  scene()->setSceneRect(item_->boundingRect());
  FitPicture();
}

bool SignalPictureView::HasPicture() const { return item_ != nullptr; }

void SignalPictureView::FitPicture() {
  if (item_ == nullptr) return;
  fitInView(item_, Qt::KeepAspectRatio);
  zoom_ = 1.0;
}

void SignalPictureView::ZoomBy(double factor) {
  if (item_ == nullptr) return;
  // The clamp keeps the zoom in [1, 40], so the view scales only by the ratio that remains. From
  // 32 a step in gives 40 and a scale of 1.25; at 40 the ratio is 1 and nothing changes.
  const double zoom = std::clamp(zoom_ * factor, 1.0, kMaxZoom);
  scale(zoom / zoom_, zoom / zoom_);
  zoom_ = zoom;
}

void SignalPictureView::wheelEvent(QWheelEvent* event) {
  const int steps = event->angleDelta().y();
  // A purely horizontal wheel turn, or no picture, falls back to the base class's scrolling.
  if (steps == 0 || item_ == nullptr) return QGraphicsView::wheelEvent(event);
  ZoomBy(steps > 0 ? kZoomStep : 1.0 / kZoomStep);
  event->accept();
}

void SignalPictureView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Plus:
    // The = key zooms in just as + does.
    case Qt::Key_Equal: ZoomBy(kZoomStep); break;
    case Qt::Key_Minus: ZoomBy(1.0 / kZoomStep); break;
    case Qt::Key_0: FitPicture(); break;
    // Any other key, such as an arrow, goes to the base class and is not accepted here.
    default: return QGraphicsView::keyPressEvent(event);
  }
  event->accept();
}

void SignalPictureView::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  // A fitted picture stays fitted as the window grows or shrinks.
  if (zoom_ == 1.0) FitPicture();
}

}  // namespace varnetta
