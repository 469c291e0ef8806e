#include "sidewindows/chart_viewer.h"

namespace turfbook {

ChartViewer::ChartViewer(const RaceCalendar& calendar, QWidget* main_window)
    : QDialog(nullptr), calendar_(calendar), main_window_(main_window) {
  setWindowTitle("ChartBrowser");
}

ChartViewer::~ChartViewer() = default;

void ChartViewer::Browse() {}

}  // namespace turfbook
