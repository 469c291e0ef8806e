#include "sidewindows/web_links.h"

namespace turfbook {

WebLinks::WebLinks(QWidget* main_window) : QDialog(nullptr), main_window_(main_window) {
  setWindowTitle("WebLinkForm");
}

WebLinks::~WebLinks() = default;

std::optional<int> WebLinks::PickSite() { return std::nullopt; }

}  // namespace turfbook
