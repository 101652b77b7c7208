// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGraphicsView>
#include <QString>

#include <string>

class QGraphicsSvgItem;
class QSvgRenderer;

namespace varnetta {

// A picture of the signal (the SVG that varnetta-cli --plot writes) with
// zoom (the wheel, + and -, 0 to fit) and pan (dragging). Without a picture
// it says what to select.
class SignalPictureView : public QGraphicsView {
  Q_OBJECT

 public:
  explicit SignalPictureView(QWidget* parent = nullptr);
  ~SignalPictureView() override;

  // Shows the picture; an empty one clears the view.
  void ShowPicture(const std::string& svg);
  bool HasPicture() const;
  // How far the picture is enlarged against its fitted size.
  double Zoom() const { return zoom_; }
  void ZoomBy(double factor);
  void FitPicture();

  // The height the window gives it at first.
  void SetPreferredHeight(int height) { preferredHeight_ = height; }
  QSize sizeHint() const override { return {QGraphicsView::sizeHint().width(), preferredHeight_}; }

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QSvgRenderer* renderer_;
  QGraphicsSvgItem* item_ = nullptr;
  double zoom_ = 1.0;
  int preferredHeight_ = 0;
};

}  // namespace varnetta
