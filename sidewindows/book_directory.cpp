#include "sidewindows/book_directory.h"

#include <filesystem>

namespace turfbook {

void PrepareResourcesFolder(const std::string& resources_folder) {
  std::error_code ec;
  std::filesystem::create_directories(resources_folder, ec);
}

BookDirectory::BookDirectory(std::string resources_folder, QWidget* main_window)
    : QDialog(nullptr), resources_folder_(std::move(resources_folder)), main_window_(main_window) {
  setWindowTitle("Condition Book Resource Files");
}

BookDirectory::~BookDirectory() = default;

std::optional<std::string> BookDirectory::PickBook() { return std::nullopt; }

}  // namespace turfbook
