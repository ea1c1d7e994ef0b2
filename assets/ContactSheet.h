#pragma once
// One picture of the whole pack: every generated picture, shrunk to a cell
// with its name under it, grouped by folder under a heading, so that the pack
// can be looked over at once.
#include <string>
#include <vector>

namespace velvo_assets {

struct SheetPicture {
    std::string path;  // relative to the pack root
};

// Lays out `pictures` (read from `packRoot`) and saves the sheet to `out`.
// Needs the label font open. A picture that does not load gets an empty cell
// saying so. False with `error` when the sheet cannot be written.
bool writeContactSheet(const std::string& packRoot, const std::vector<SheetPicture>& pictures, const std::string& out,
                       std::string& error);

// The pictures of the pack in sheet order: the manifest's pictures, then the
// skeletons' atlas pages at scale 1. Only those whose path starts with one
// of `prefixes` when any are given.
std::vector<SheetPicture> sheetPictures(const std::string& manifestFolder, const std::string& packRoot,
                                        const std::vector<std::string>& prefixes, std::string& error);

} // namespace velvo_assets
