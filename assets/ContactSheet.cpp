/*
 * Picks the pictures to show and draws them, scaled down where needed, onto one PNG. sheetPictures
 * takes its list from the manifest and from the atlas pages under the pack's spine folder.
 * writeContactSheet first places headings and cells, then draws them, because the canvas needs its
 * height up front. Grouping rests on order: a heading starts when the top folder differs from the
 * previous picture's, so pictures of one folder must stand next to each other.
 */
#include "assets/ContactSheet.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <filesystem>

#include "assets/Canvas.h"
#include "assets/Manifest.h"

namespace velvo_assets {

namespace {

namespace fs = std::filesystem;

constexpr int kColumns = 14;
constexpr int kThumb = 120;   // the largest side of a picture in its cell
constexpr int kName = 26;     // the name's band under it
constexpr int kGap = 8;
constexpr int kHeading = 34;  // a folder's heading row
constexpr int kCellW = kThumb + kGap, kCellH = kThumb + kName + kGap;

const Rgba kBackground{36, 39, 46, 255};
const Rgba kCheckA{92, 96, 104, 255}, kCheckB{120, 124, 132, 255};
const Rgba kNameInk{225, 228, 232, 255};

// Pictures are grouped by their top folder; the name under each is the rest.
std::string folderOf(const std::string& path) {
    const auto slash = path.find('/');
    return slash == std::string::npos ? "(pack root)" : path.substr(0, slash + 1);
}

std::string fileOf(const std::string& path) {
    const auto slash = path.find('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) name.resize(name.size() - 4);
    return name;
}

// The name as large as fits, shortened in the middle when even the smallest
// size does not.
void writeName(Canvas& c, const std::string& name, int x, int y) {
    std::string shown = name;
    // A refused call draws nothing, so retries do not pile up on each other. Each one keeps two
    // bytes fewer and gives three to the ellipsis: a 20-byte name is next tried as its first 7 and
    // last 8 bytes. A name of 6 bytes or less is tried only once.
    for (std::size_t keep = name.size(); !c.text(shown, x, y, x + kThumb, y + kName - 4, kNameInk, 13) && keep > 6;) {
        keep -= 2;
        const std::size_t head = (keep - 3) / 2, tail = keep - 3 - head;
        shown = name.substr(0, head) + "\u2026" + name.substr(name.size() - tail);
    }
}

void checker(Canvas& c, int x, int y, int w, int h) {
    const int s = 8;
    for (int cy = 0; cy < h; cy += s)
        for (int cx = 0; cx < w; cx += s)
            c.rect(x + cx, y + cy, x + std::min(w, cx + s), y + std::min(h, cy + s), ((cx + cy) / s) % 2 ? kCheckA : kCheckB);
}

} // namespace

std::vector<SheetPicture> sheetPictures(const std::string& manifestFolder, const std::string& packRoot,
                                        const std::vector<std::string>& prefixes, std::string& error) {
    const Manifest manifest = loadManifest(manifestFolder);
    // One bad manifest line stops the whole listing, and only the first error is passed on. An
    // empty list can also mean that no prefix matched, so callers must read `error`.
    if (!manifest.errors.empty()) {
        error = manifest.errors.front();
        return {};
    }
    auto wanted = [&](const std::string& path) {
        if (prefixes.empty()) return true;
        return std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) { return path.rfind(p, 0) == 0; });
    };
    std::vector<SheetPicture> out;
    for (const ManifestEntry& e : manifest.entries)
        if (e.path.size() > 4 && e.path.compare(e.path.size() - 4, 4, ".png") == 0 && wanted(e.path)) out.push_back({e.path});
    // One group per top folder, in the manifest's order inside it.
    std::stable_sort(out.begin(), out.end(),
                     [](const SheetPicture& a, const SheetPicture& b) { return folderOf(a.path) < folderOf(b.path); });
    // The skeletons' pages (scale 1), which the manifest does not list.
    std::vector<std::string> pages;
    std::error_code ec;
    const fs::path spine = fs::path(packRoot) / "spine";
    // A missing spine folder sets ec and the loop body does not run, so a pack without skeletons
    // is no error.
    for (auto it = fs::recursive_directory_iterator(spine, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() == ".png" && p.parent_path().filename() == "1") pages.push_back(fs::relative(p, packRoot).generic_string());
    }
    // Directory iteration has no promised order; sorting keeps the sheet the same from run to run.
    std::sort(pages.begin(), pages.end());
    for (const std::string& page : pages)
        if (wanted(page)) out.push_back({page});
    return out;
}

bool writeContactSheet(const std::string& packRoot, const std::vector<SheetPicture>& pictures, const std::string& out,
                       std::string& error) {
    // Rows first, to know the sheet's height: a heading whenever the folder changes.
    struct Placed {
        const SheetPicture* picture;
        int x, y;
    };
    struct Heading {
        std::string text;
        int y;
    };
    std::vector<Placed> placed;
    std::vector<Heading> headings;
    int y = kGap, column = kColumns;
    // folderOf never returns this value, so the first picture opens a heading.
    std::string folder = "\x01";
    for (const SheetPicture& p : pictures) {
        if (folderOf(p.path) != folder) {
            folder = folderOf(p.path);
            // y is the top of the row being filled, so it must move past that row, except before
            // the first heading. With 15 pictures in the first folder, its heading is at 8, its
            // rows at 42 and 196, and the next heading at 350.
            if (column != kColumns || !placed.empty()) y += kCellH;
            headings.push_back({folder, y});
            y += kHeading;
            column = 0;
        } else if (column == kColumns) {
            y += kCellH;
            column = 0;
        }
        placed.push_back({&p, kGap + column * kCellW, y});
        ++column;
    }
    // y is still the last row's top, hence the extra cell. An empty list gives a blank sheet 170
    // pixels high.
    const int width = kGap + kColumns * kCellW, height = y + kCellH + kGap;
    Canvas sheet(width, height);
    sheet.rect(0, 0, width, height, kBackground);
    for (const Heading& h : headings) {
        sheet.rect(kGap, h.y + kHeading - 6, width - kGap, h.y + kHeading - 4, kCheckA);
        sheet.text(h.text, kGap, h.y + 2, kGap + 12.0f * h.text.size() + 40, h.y + kHeading - 8, kNameInk, 20);
    }
    for (const Placed& p : placed) {
        SDL_Surface* raw = IMG_Load((fs::path(packRoot) / p.picture->path).c_str());
        // RGBA32 gives bytes in r, g, b, a order on either endianness, as stampImage reads them.
        // The conversion makes a new surface, so the loaded one can be freed at once.
        SDL_Surface* s = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        if (raw) SDL_FreeSurface(raw);
        if (!s) {
            sheet.text("missing", p.x, p.y, p.x + kThumb, p.y + kThumb, Rgba{240, 90, 90, 255}, 16);
        } else {
            const float k = std::min(1.0f, std::min(float(kThumb) / s->w, float(kThumb) / s->h));
            // A 2048 × 8 strip has a k of about 0.059 and its height would round to 0; max keeps
            // it one pixel high.
            const int w = std::max(1, int(s->w * k + 0.5f)), h = std::max(1, int(s->h * k + 0.5f));
            const int x = p.x + (kThumb - w) / 2, ty = p.y + (kThumb - h) / 2;
            // Drawn before the picture, so that it shows through the transparent parts.
            checker(sheet, x, ty, w, h);
            // Rows of an SDL surface may be padded; copy them tight.
            std::vector<uint8_t> pixels(static_cast<std::size_t>(s->w) * s->h * 4);
            for (int row = 0; row < s->h; ++row)
                std::copy_n(static_cast<const uint8_t*>(s->pixels) + row * s->pitch, s->w * 4, &pixels[std::size_t(row) * s->w * 4]);
            sheet.stampImage(pixels.data(), s->w, s->h, x, ty, w, h);
            SDL_FreeSurface(s);
        }
        writeName(sheet, fileOf(p.picture->path), p.x, p.y + kThumb + 2);
    }
    return sheet.savePng(out, error);
}

} // namespace velvo_assets
