#pragma once
// A whole file mapped read-only into memory, for readers that seek about a
// file for as long as the process runs (fonts: the glyph loader reads a few
// bytes here and there for every glyph, each a seek and a read through a
// stream). Pages are read in as they are touched and shared with the page
// cache. Move-only; the mapping ends with the object.
#include <cstddef>
#include <string>

namespace ve {

class MappedFile {
public:
    MappedFile() = default;
    // Empty (data() null) when the file cannot be opened or mapped, or is empty.
    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const void* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace ve
