#include "platform/qt/qt_plot_figure.h"

#include <qcustomplot.h>

#include <QBuffer>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include "base/safe_file.h"
#include "platform/qt/qt_text.h"

namespace zv::platform::qt {
namespace {

QVector<double> to_vector(const std::vector<double>& v) {
  return QVector<double>(v.begin(), v.end());
}

// The points of a curve a scale can show: on a log axis a value at or below zero
// has no place, so on the time axis of a graph such a point is left out and
// elsewhere it becomes a gap (NaN) that breaks the line.
void loggable_points(const PlotCurve& c, bool log_x, bool log_y, bool graph, QVector<double>& x,
                     QVector<double>& y) {
  const std::size_t n = std::min(c.x.size(), c.y.size());
  x.clear();
  y.clear();
  x.reserve(static_cast<qsizetype>(n));
  y.reserve(static_cast<qsizetype>(n));
  const double gap = std::numeric_limits<double>::quiet_NaN();
  for (std::size_t i = 0; i < n; ++i) {
    double px = c.x[i], py = c.y[i];
    if (log_x && !(px > 0)) {
      if (graph) continue;
      px = gap;
    }
    if (log_y && !(py > 0)) py = gap;
    x.push_back(px);
    y.push_back(py);
  }
}

QPen curve_pen(Rgb c, double width) {
  QPen pen(QColor(c.r, c.g, c.b));
  pen.setWidthF(width);
  return pen;
}

// One axis on its scale and range; log axes tick on the decades.
void show_axis(QCPAxis& axis, const PlotAxis& a, bool log) {
  log = log && a.log_possible;
  const PlotRange& r = log ? a.logarithmic : a.linear;
  axis.setLabel(to_qt(a.label));
  if (log) {
    axis.setScaleType(QCPAxis::stLogarithmic);
    axis.setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
  } else {
    axis.setScaleType(QCPAxis::stLinear);
    QSharedPointer<QCPAxisTickerFixed> ticker(new QCPAxisTickerFixed);
    ticker->setTickStep(r.step);
    // Zoomed in or out, the fixed step would give too many or too few ticks:
    // then it is scaled by powers of ten.
    ticker->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
    axis.setTicker(ticker);
  }
  axis.setRange(r.lo, r.hi);
}

}  // namespace

void show_curves(QCustomPlot& plot, const PlotFigure& figure, double line_width, bool log_x,
                 bool log_y) {
  log_x = log_x && figure.x.log_possible;
  log_y = log_y && figure.y.log_possible;
  plot.clearPlottables();
  QVector<double> x, y;
  for (const PlotCurve& c : figure.curves) {
    const bool plain = !log_x && !log_y;
    if (!plain) loggable_points(c, log_x, log_y, !figure.phase, x, y);
    if (figure.phase) {
      // A phase curve may turn back on itself: points joined in time order.
      auto* curve = new QCPCurve(plot.xAxis, plot.yAxis);
      if (plain)
        curve->setData(to_vector(c.x), to_vector(c.y));
      else
        curve->setData(x, y);
      curve->setPen(curve_pen(c.colour, line_width));
      curve->setName(to_qt(c.name));
    } else {
      QCPGraph* graph = plot.addGraph();
      if (plain)
        graph->setData(to_vector(c.x), to_vector(c.y), true);
      else
        graph->setData(x, y, true);
      graph->setPen(curve_pen(c.colour, line_width));
      graph->setName(to_qt(c.name));
      graph->setAdaptiveSampling(true);
    }
  }
  plot.legend->setVisible(!figure.curves.empty());
  plot.legend->setBrush(QColor(255, 255, 255, 220));
}

void show_axes(QCustomPlot& plot, const PlotFigure& figure, bool log_x, bool log_y) {
  show_axis(*plot.xAxis, figure.x, log_x);
  show_axis(*plot.yAxis, figure.y, log_y);
}

void curves_over_axes(QCustomPlot& plot) {
  QCPLayer* axes = plot.layer(QStringLiteral("axes"));
  QCPLayer* main = plot.layer(QStringLiteral("main"));
  if (axes && main && axes->index() > main->index())
    plot.moveLayer(axes, main, QCustomPlot::limBelow);
}

void show_figure(QCustomPlot& plot, const PlotFigure& figure) {
  curves_over_axes(plot);
  show_curves(plot, figure, FILE_LINE_WIDTH, figure.x.log, figure.y.log);
  show_axes(plot, figure, figure.x.log, figure.y.log);
}

void show_band_figure(QCustomPlot& plot, const BandFigure& figure) {
  show_figure(plot, figure.figure);
  const auto layer = QStringLiteral("bands");
  if (!plot.layer(layer))
    plot.addLayer(layer, plot.layer(QStringLiteral("main")), QCustomPlot::limBelow);
  std::vector<QCPGraph*> fills;
  for (const PlotBand& b : figure.bands) {
    // The band is the fill from its upper edge down to its lower edge, both unstroked.
    QCPGraph* lo = plot.addGraph();
    QCPGraph* hi = plot.addGraph();
    for (QCPGraph* edge : {lo, hi}) {
      edge->setLayer(layer);
      edge->setPen(Qt::NoPen);
      edge->removeFromLegend();
    }
    lo->setData(to_vector(b.x), to_vector(b.lo), true);
    hi->setData(to_vector(b.x), to_vector(b.hi), true);
    hi->setBrush(QColor(b.colour.r, b.colour.g, b.colour.b, BAND_ALPHA));
    hi->setChannelFillGraph(lo);
    hi->setName(to_qt(b.name));
    fills.push_back(hi);
  }
  plot.legend->clearItems();
  const std::size_t n = std::max(figure.figure.curves.size(), fills.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (i < figure.figure.curves.size()) plot.plottable(static_cast<int>(i))->addToLegend();
    if (i < fills.size()) fills[i]->addToLegend();
  }
  plot.legend->setVisible(n > 0);
}

QByteArray plot_bytes(QCustomPlot& plot, int width, int height, ImageFormat format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (format == ImageFormat::PNG) {
    const QImage image = plot.toPixmap(width, height).toImage();
    if (image.isNull() || !image.save(&buffer, "PNG")) return {};
    return bytes;
  }
  // Vector formats: the plot paints itself onto the generator's painter.
  if (format == ImageFormat::SVG) {
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(QSize(width, height));
    svg.setViewBox(QRect(0, 0, width, height));
    QCPPainter painter;
    if (!painter.begin(&svg)) return {};
    plot.toPainter(&painter, width, height);
    painter.end();
    return bytes;
  }
  QPdfWriter pdf(&buffer);
  pdf.setResolution(96);
  pdf.setPageSize(QPageSize(QSizeF(width, height), QPageSize::Point));
  pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
  QCPPainter painter;
  if (!painter.begin(&pdf)) return {};
  // Points are 72 to the inch, the writer 96: scale the pixel plot onto the page.
  painter.setMode(QCPPainter::pmVectorized);
  painter.setMode(QCPPainter::pmNoCaching);
  const double scale = pdf.width() / static_cast<double>(width);
  painter.scale(scale, scale);
  plot.toPainter(&painter, width, height);
  painter.end();
  return bytes;
}

bool write_file_safely(const QByteArray& bytes, const std::string& path, std::string& error) {
  if (bytes.isEmpty()) {
    error = "the plot could not be drawn";
    return false;
  }
  SafeFileWriter file;
  errno = 0;
  if (!file.open(path)) {
    error = errno ? std::strerror(errno) : "cannot create the file";
    return false;
  }
  file.write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  if (file.commit() != SafeCommit::DONE) {
    error = errno ? std::strerror(errno) : "cannot write the file";
    return false;
  }
  return true;
}

}  // namespace zv::platform::qt
