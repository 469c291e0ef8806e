// SPDX-License-Identifier: MIT
// The card files of a data folder: one file a track and day, written by the import and
// read with the store's care (a damaged card names its file and stops nothing else).
// The layout is in store/FORMAT.md.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/card.h"

namespace turfbook {

// The name of a card's file in the data folder ("CD-20250426.card"): the track code
// reduced to its letters and digits in upper case, then the date.
std::string CardFileName(const std::string& track_code, DayNumber day);
// True for a name CardFileName can give.
bool IsCardFileName(const std::string& name);

// The bytes of a card file.
std::vector<uint8_t> EncodeCard(const Card& card);
// A card from the bytes of its file; throws StoreError naming `path` and what is wrong.
Card DecodeCard(const uint8_t* data, size_t size, const std::string& path);
// Reads and decodes a card file; throws StoreError naming the file.
Card ReadCardFile(const std::string& path);

struct CardListing {
  std::string path;        // the card file
  std::string track_code;  // as the past-performance file writes it
  DayNumber day = kNoDay;
  int races = 0;
  std::string error;       // a damaged card: what is wrong, naming its file; else empty
};

// The cards of a data folder (a prefix ending in "/"), newest first, then by track code.
// A damaged card is listed with its error; a folder without cards gives none.
std::vector<CardListing> ListCards(const std::string& data_folder);

}  // namespace turfbook
