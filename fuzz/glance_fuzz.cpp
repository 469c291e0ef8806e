// libFuzzer target for the console look-up: the input is a whole database (the
// eight files the look-up opens) followed by names to look up. Whatever the bytes,
// a look-up prints a page, prints nothing, or raises the store's error; it never
// crashes, reads out of bounds or loops.
//
// Input layout: eight little-endian 16-bit lengths, then the files' bytes one after
// another in the order of kFiles (a length beyond the input takes what is left),
// then names, one a line. The names of the first horse records are looked up too.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "glance/glance_page.h"
#include "store/store_error.h"
#include "store/text.h"

namespace {

constexpr const char* kFiles[] = {"CHART.MAP",  "CHART.IDX",  "HORSE.IDX",   "HORSE.MAP",
                                  "jockey.IDX", "jockey.MAP", "trainer.IDX", "trainer.MAP"};
constexpr size_t kFileCount = sizeof kFiles / sizeof kFiles[0];

// One folder for the whole run, rewritten for every input and removed at the end.
class FuzzFolder {
 public:
  FuzzFolder() {
    std::string templ = (std::filesystem::temp_directory_path() / "glance-fuzz-XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    path_ = templ;
  }
  ~FuzzFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string Prefix() const { return path_ + "/"; }

 private:
  std::string path_;
};

const std::string& Folder() {
  static const FuzzFolder folder;
  static const std::string prefix = folder.Prefix();
  return prefix;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 * kFileCount) return 0;
  size_t at = 2 * kFileCount;
  std::vector<uint8_t> horse_index;
  for (size_t i = 0; i < kFileCount; ++i) {
    size_t length = data[2 * i] | (data[2 * i + 1] << 8);
    if (length > size - at) length = size - at;
    std::ofstream(Folder() + kFiles[i], std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + at), static_cast<std::streamsize>(length));
    if (i == 2) horse_index.assign(data + at, data + at + length);
    at += length;
  }
  std::vector<std::string> names;
  for (size_t record = 1; record <= 4 && (record + 1) * 32 <= horse_index.size(); ++record)
    names.push_back(turfbook::UnpackName(
        std::span<const uint8_t>(horse_index.data() + record * 32, 16), 24));
  std::string tail(reinterpret_cast<const char*>(data + at), size - at);
  for (size_t start = 0; start < tail.size() && names.size() < 12;) {
    size_t nl = tail.find('\n', start);
    if (nl == std::string::npos) nl = tail.size();
    names.push_back(tail.substr(start, nl - start));
    start = nl + 1;
  }

  try {
    turfbook::RacingStores stores;
    stores.OpenForGlance(Folder());
    std::string page;
    for (const std::string& name : names) {
      stores.Revalidate();
      page.clear();
      turfbook::glance::AppendHorsePage(stores, name, turfbook::DateToDay(2020, 1, 26), 2020, page);
      // Seven starts with every trainer-change and layoff line stay far below this.
      if (page.size() > 4096) std::abort();
    }
    stores.CloseForGlance();
  } catch (const turfbook::StoreError&) {
    // The look-up's one way of refusing a database.
  }
  return 0;
}
