// SPDX-License-Identifier: MIT
#include "sidewindows/book_list.h"

#include <QFile>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <system_error>

namespace turfbook {

namespace {

// Collects a folder's PDF names in one pass over the directory, keeping the names with the right
// ending that belong to regular files, and then sorts them for display. Errors of opening and
// stepping go into one error code, which ends the pass. Whatever was collected by then is still
// sorted and returned.
bool EndsInPdf(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return tail == ".pdf";
}

}  // namespace

std::vector<std::string> ListPdfBooks(const std::string& folder, std::string* error) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  // The error code is tested before the iterator, so a failed opening or step ends the loop.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    // Only what can be opened: files, and links to them.
    std::error_code status_error;
    if (EndsInPdf(name) && it->is_regular_file(status_error)) names.push_back(std::move(name));
  }
  if (ec && error) *error = ec.message();
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const int c = QFile::decodeName(QByteArray::fromStdString(a))
                      .compare(QFile::decodeName(QByteArray::fromStdString(b)), Qt::CaseInsensitive);
    // Names equal but for case, such as A.pdf and a.pdf, fall back to byte order, so their order
    // does not depend on the directory's.
    return c != 0 ? c < 0 : a < b;
  });
  return names;
}

}  // namespace turfbook
