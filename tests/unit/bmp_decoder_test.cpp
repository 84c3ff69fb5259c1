/*
 * Checks the BMP decoder against a corpus of picture files and against files built in memory. Good
 * files are decoded to 32-bit pixels and compared with text sidecars, and again at their own
 * depth, widened and compared with the first result. Malformed files must fail in both decoding
 * functions with the exact reason left in the thread's last failure, which is cleared before each
 * call. Prefixes and seeded random edits of the good files then probe the input bounds, and the
 * built files cover row padding, side limits and run-length streams.
 */
#include "bitmap/bmp_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bitmap/pixel_convert.h"
#include "core/dib_stride.h"
#include "core/failure.h"
#include "core/little_endian.h"
#include "core/size_caps.h"

namespace yunfan {
namespace bmp_decoder_test {

namespace fs = std::filesystem;

// Files and sidecars come from tests/data/bmp/make_corpus.py.
const fs::path kCorpusDir = fs::path(YF_TEST_DATA_DIR) / "bmp";

// Reads into a vector of exactly the file's size, so AddressSanitizer flags
// any read one byte past the end.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
  // Opening at the end makes tellg give the file's size. A file that cannot be opened gives -1 and
  // returns an empty vector, the same result as a file of 0 bytes, so callers cannot tell the two
  // apart.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in.tellg();
  if (!in || size < 0) return {};
  std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
  // The open left the position at the end; without this seek the read would deliver nothing and
  // the vector would stay all zeroes.
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  return bytes;
}

// Sorted so that a failure names the same file on every run and platform.
std::vector<fs::path> BmpFilesIn(const fs::path& directory) {
  std::vector<fs::path> files;
  std::error_code error;
  // With the error_code overload a missing directory throws nothing and yields no entries. The
  // list is then empty, which is why each test checks it, or its count, before looping; otherwise
  // a lost corpus would pass.
  for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
    // The sidecars share the good directory, so the extension keeps them from being decoded as
    // pictures.
    if (entry.path().extension() == ".bmp") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The decoding a sidecar describes: one 0xbbggrr word per pixel, top row first.
struct ExpectedImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> colours;
};

// Parses width, height and then the hexadecimal words. A missing file fails at the first
// extraction and gives nullopt, as does one with too few words.
std::optional<ExpectedImage> ReadExpected(const fs::path& path) {
  std::ifstream in(path);
  ExpectedImage expected;
  if (!(in >> expected.width >> expected.height)) return std::nullopt;
  // The cast widens the product to size_t, so it is not computed in 32-bit signed arithmetic.
  const std::size_t count = static_cast<std::size_t>(expected.width) * expected.height;
  std::string word;
  // The count is tested before the extraction, so reading stops at width x height words and
  // anything after them in the sidecar is ignored.
  while (expected.colours.size() < count && in >> word) {
    expected.colours.push_back(static_cast<uint32_t>(std::stoul(word, nullptr, 16)));
  }
  if (expected.colours.size() != count) return std::nullopt;
  return expected;
}

// Packs the stored blue, green, red bytes in the sidecars' order: bytes 10 20 30 give 0x102030.
// The fourth byte is left out, so callers that care about it must check it themselves.
uint32_t ColourAt(const BgraImage& image, std::size_t pixel) {
  const uint8_t* bytes = image.pixels.data() + 4 * pixel;
  return static_cast<uint32_t>(bytes[0]) << 16 | static_cast<uint32_t>(bytes[1]) << 8 | bytes[2];
}

// Lets a failed comparison print colours as the sidecar writes them, in base 16. Leading zeroes
// are dropped on both sides, so equal strings still mean equal colours.
std::string Hex(uint32_t colour) {
  std::ostringstream text;
  text << std::hex << colour;
  return text.str();
}

// Reports the first differing pixel only: one broken row would otherwise
// bury the log.
void ExpectImageEquals(const BgraImage& image, const ExpectedImage& expected) {
  // The sizes must match before the loop, which indexes both vectors by the expected count. A
  // fatal assertion returns from this helper only; the calling test goes on to its next file.
  ASSERT_EQ(image.width, expected.width);
  ASSERT_EQ(image.height, expected.height);
  ASSERT_EQ(image.pixels.size(), expected.colours.size() * 4);
  for (std::size_t i = 0; i < expected.colours.size(); ++i) {
    // Turns the running index into a position for the message: in a picture 5 wide, index 13 is
    // column 3 of row 2.
    const int32_t x = static_cast<int32_t>(i % expected.width);
    const int32_t y = static_cast<int32_t>(i / expected.width);
    ASSERT_EQ(Hex(ColourAt(image, i)), Hex(expected.colours[i])) << "pixel " << x << "," << y;
    ASSERT_EQ(image.pixels[4 * i + 3], 0) << "fourth byte of pixel " << x << "," << y;
  }
}

// Any image the decoder hands out must be internally consistent.
void ExpectWellFormed(const BgraImage& image) {
  // Both sides are checked as positive first, because a negative one would turn into a huge size_t
  // in the product below.
  ASSERT_GT(image.width, 0);
  ASSERT_GT(image.height, 0);
  ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width) * image.height * 4);
}

TEST(BmpDecoderCorpus, GoodFilesDecodeToTheirSidecars) {
  const std::vector<fs::path> files = BmpFilesIn(kCorpusDir / "good");
  ASSERT_FALSE(files.empty()) << "no corpus at " << (kCorpusDir / "good").string();
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    // replace_extension changes the path in place, so it works on a copy and `file` still names
    // the picture to decode.
    const std::optional<ExpectedImage> expected =
        ReadExpected(fs::path(file).replace_extension(".expected"));
    ASSERT_TRUE(expected) << "missing or unreadable sidecar";
    const std::optional<BgraImage> image = DecodeBmp(ReadBytes(file));
    ASSERT_TRUE(image);
    ExpectImageEquals(*image, *expected);
  }
}

// Each malformed file with the check that must refuse it, in the words the
// thread's last failure gives; a file added to the corpus needs its reason.
TEST(BmpDecoderCorpus, MalformedFilesAreRefusedWithTheirReason) {
  // Keyed by file name. The texts also pin which check comes first: 32768 x 32768 pixels without
  // rows must be refused for its area, not for the missing rows. A height of -2147483648 must be
  // reported as 2147483648, a magnitude that a signed 32-bit integer cannot hold.
  const std::map<std::string, std::string> reasons = {
      {"bitfields_gapped_mask.bmp", "a colour mask's bits are not one run"},
      {"bitfields_with_24bit.bmp",
       "24 bits per pixel with compression 3 is not a kind of BMP that is decoded"},
      {"bitfields_with_8bit.bmp",
       "8 bits per pixel with compression 3 is not a kind of BMP that is decoded"},
      {"bits_0.bmp", "0 bits per pixel with compression 0 is not a kind of BMP that is decoded"},
      {"bits_2.bmp", "2 bits per pixel with compression 0 is not a kind of BMP that is decoded"},
      {"bits_64.bmp", "64 bits per pixel with compression 0 is not a kind of BMP that is decoded"},
      {"bits_7.bmp", "7 bits per pixel with compression 0 is not a kind of BMP that is decoded"},
      {"colour_table_17_entries_for_4bit.bmp",
       "the colour table declares 17 entries, more than a 4-bit index can name (16)"},
      {"colour_table_3_entries_for_1bit.bmp",
       "the colour table declares 3 entries, more than a 1-bit index can name (2)"},
      {"compression_4.bmp",
       "24 bits per pixel with compression 4 is not a kind of BMP that is decoded"},
      {"compression_5.bmp",
       "24 bits per pixel with compression 5 is not a kind of BMP that is decoded"},
      {"compression_6.bmp",
       "24 bits per pixel with compression 6 is not a kind of BMP that is decoded"},
      {"compression_99.bmp",
       "24 bits per pixel with compression 99 is not a kind of BMP that is decoded"},
      {"core_16bit.bmp",
       "16 bits per pixel with compression 0 is not a kind of BMP that is decoded"},
      {"core_32bit.bmp",
       "32 bits per pixel with compression 0 is not a kind of BMP that is decoded"},
      {"core_height_zero.bmp", "the height is 0"},
      {"core_width_65535.bmp", "65535 x 3 pixels is wider or higher than 32768"},
      {"core_width_zero.bmp", "the width is not positive"},
      {"empty.bmp", "the file is shorter than a BMP file header"},
      {"header_size_0.bmp", "the bitmap header's size, 0, is none of 12, 40, 52, 56, 108 and 124"},
      {"header_size_100.bmp",
       "the bitmap header's size, 100, is none of 12, 40, 52, 56, 108 and 124"},
      {"header_size_11.bmp",
       "the bitmap header's size, 11, is none of 12, 40, 52, 56, 108 and 124"},
      {"header_size_4.bmp", "the bitmap header's size, 4, is none of 12, 40, 52, 56, 108 and 124"},
      {"header_size_41.bmp",
       "the bitmap header's size, 41, is none of 12, 40, 52, 56, 108 and 124"},
      {"header_size_4294967295.bmp",
       "the bitmap header's size, 4294967295, is none of 12, 40, 52, 56, 108 and 124"},
      {"header_size_64.bmp",
       "the bitmap header's size, 64, is none of 12, 40, 52, 56, 108 and 124"},
      {"height_minus_32769.bmp", "5 x 32769 pixels is wider or higher than 32768"},
      {"height_most_negative.bmp", "5 x 2147483648 pixels is wider or higher than 32768"},
      {"height_zero.bmp", "the height is 0"},
      {"largest_sides_without_rows.bmp", "32768 x 32768 pixels is more than 67108864"},
      {"one_byte.bmp", "the file is shorter than a BMP file header"},
      {"pixel_offset_inside_header.bmp", "the pixel rows start inside the headers"},
      {"pixel_offset_inside_masks.bmp", "the pixel rows start inside the headers"},
      {"pixel_offset_max.bmp", "the pixel rows start past the end of the file"},
      {"pixel_offset_past_end.bmp", "the pixel rows start past the end of the file"},
      {"pixels_missing_after_masks.bmp", "the pixel rows end past the end of the file"},
      {"planes_0.bmp", "the header gives 0 planes, not 1"},
      {"planes_2.bmp", "the header gives 2 planes, not 1"},
      {"rle4_literal_cut_short.bmp", "the RLE data ends inside a literal run"},
      {"rle4_literal_past_row_end_cut_short.bmp", "the RLE data ends inside a literal run"},
      {"rle4_topdown.bmp", "the run-length rows are stored top-down"},
      {"rle4_with_8bit.bmp",
       "8 bits per pixel with compression 2 is not a kind of BMP that is decoded"},
      {"rle8_area_too_large.bmp", "32768 x 32768 pixels is more than 67108864"},
      {"rle8_delta_after_last_row.bmp", "an RLE delta moves past the last row or the end of a row"},
      {"rle8_delta_cut_short.bmp", "the RLE data ends inside a delta"},
      {"rle8_delta_past_right.bmp", "an RLE delta moves past the last row or the end of a row"},
      {"rle8_delta_past_top.bmp", "an RLE delta moves past the last row or the end of a row"},
      {"rle8_empty_stream.bmp", "the RLE data ends before the last row"},
      {"rle8_end_of_line_past_top.bmp", "an RLE end of line goes past the last row"},
      {"rle8_literal_cut_short.bmp", "the RLE data ends inside a literal run"},
      {"rle8_literal_past_row_end_cut_short.bmp", "the RLE data ends inside a literal run"},
      {"rle8_one_byte_stream.bmp", "the RLE data ends before the last row"},
      {"rle8_run_after_last_row.bmp", "an RLE run goes past the last row"},
      {"rle8_run_past_row_end_above_image.bmp", "an RLE run goes past the last row"},
      {"rle8_stops_mid_image.bmp", "the RLE data ends before the last row"},
      {"rle8_topdown.bmp", "the run-length rows are stored top-down"},
      {"rle8_with_24bit.bmp",
       "24 bits per pixel with compression 1 is not a kind of BMP that is decoded"},
      {"rle8_with_4bit.bmp",
       "4 bits per pixel with compression 1 is not a kind of BMP that is decoded"},
      {"rows_past_end.bmp", "the pixel rows end past the end of the file"},
      {"signature_BA.bmp", "the file does not begin with \"BM\""},
      {"signature_lowercase.bmp", "the file does not begin with \"BM\""},
      {"signature_only.bmp", "the file is shorter than a BMP file header"},
      {"truncated_after_file_header.bmp", "the file ends inside the bitmap header"},
      {"truncated_in_colour_table.bmp", "the pixel rows start past the end of the file"},
      {"truncated_in_file_header.bmp", "the file is shorter than a BMP file header"},
      {"truncated_in_info_header.bmp", "the file ends inside the bitmap header"},
      {"truncated_in_masks.bmp", "the file ends inside the colour masks"},
      {"truncated_in_rows.bmp", "the pixel rows end past the end of the file"},
      {"truncated_in_v5_header.bmp", "the file ends inside the bitmap header"},
      {"truncated_last_pixel_byte.bmp", "the pixel rows end past the end of the file"},
      {"v4_bitfields_gapped_mask.bmp", "a colour mask's bits are not one run"},
      {"width_100000_height_100000.bmp", "100000 x 100000 pixels is wider or higher than 32768"},
      {"width_32769.bmp", "32769 x 3 pixels is wider or higher than 32768"},
      {"width_height_product_overflows_32_bits.bmp",
       "65536 x 65537 pixels is wider or higher than 32768"},
      {"width_negative.bmp", "the width is not positive"},
      {"width_zero.bmp", "the width is not positive"},
  };
  const std::vector<fs::path> files = BmpFilesIn(kCorpusDir / "malformed");
  // Names in one directory are unique, so equal counts together with the lookup of each file below
  // prove a one-to-one match. An entry whose file is gone fails here as well as a file without an
  // entry.
  ASSERT_EQ(files.size(), reasons.size()) << "at " << (kCorpusDir / "malformed").string();
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const auto reason = reasons.find(file.filename().string());
    ASSERT_NE(reason, reasons.end()) << "no reason in the table";
    const std::vector<uint8_t> bytes = ReadBytes(file);
    // Clearing before each decoder call keeps a reason left by the previous call from satisfying
    // the comparison when this call refuses without recording one.
    ClearLastFailure();
    EXPECT_FALSE(DecodeBmp(bytes));
    EXPECT_EQ(LastFailure().reason, reason->second);
    ClearLastFailure();
    EXPECT_FALSE(DecodeBmpPicture(bytes));
    EXPECT_EQ(LastFailure().reason, reason->second);
  }
}

// The picture at its own depth, widened to 32 bits top-down.
BgraImage Widened(const BmpPicture& picture) {
  // Width and height have to be set before the allocation, which takes its row size from stride().
  // The 0xAA filling makes any byte the conversion leaves unwritten differ from the decoder's
  // image, whose fourth bytes are 0.
  BgraImage image;
  image.width = picture.width;
  image.height = picture.height;
  image.pixels.assign(image.stride() * static_cast<std::size_t>(image.height), 0xAA);
  EXPECT_TRUE(ConvertPixels(picture.rows(), BottomUpRowsOf(image)));
  return image;
}

// Colour-table files keep their indices, and every file its colours. A
// run-length file keeps its indices too where its table has a black entry
// for the pixels its stream skips.
TEST(BmpDecoderCorpus, PicturesAtTheirOwnDepthHoldTheSameColours) {
  const std::vector<fs::path> files = BmpFilesIn(kCorpusDir / "good");
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::vector<uint8_t> bytes = ReadBytes(file);
    const std::optional<BgraImage> image = DecodeBmp(bytes);
    const std::optional<BmpPicture> picture = DecodeBmpPicture(bytes);
    ASSERT_TRUE(image && picture);
    // Byte 14 is the low byte of the header size. The 12-byte header has 16-bit sides, so its bit
    // count is at 14 + 4 + 2 + 2 + 2 = 24; the longer headers have 32-bit sides, which puts it at
    // 14 + 4 + 4 + 4 + 2 = 28.
    const bool coreHeader = bytes[14] == 12;
    const uint16_t ownBits = ReadLe16(&bytes[coreHeader ? 24 : 28]);
    // The 12-byte header has no compression field, and byte 30 then belongs to whatever follows
    // the header; hence the test for it first. Values 1 and 2 are RLE8 and RLE4.
    const bool runLength = !coreHeader && (bytes[30] == 1 || bytes[30] == 2);
    // A run-length picture may come at its own depth or at 32 bits, depending on its colour table,
    // so its depth is not predicted here. For the others, 1, 4 and 8 bits stay as they are and
    // anything deeper becomes 32.
    if (!runLength) {
      EXPECT_EQ(picture->bits, ownBits <= 8 ? ownBits : 32);
    }
    // Rows are stored with their padding: 5 pixels at 8 bits take 8 bytes a row, not 5.
    EXPECT_EQ(picture->pixels.size(),
              static_cast<std::size_t>(DibRowStride(picture->width, picture->bits)) *
                  static_cast<std::size_t>(picture->height));
    ASSERT_TRUE(Widened(*picture).pixels == image->pixels);
  }
}

// Every byte a decoding depends on lies inside the file, so a prefix either
// still holds all of them and decodes identically, or is refused.
TEST(BmpDecoderRobustness, EveryPrefixOfAGoodFileIsRefusedOrDecodesIdentically) {
  const std::vector<fs::path> files = BmpFilesIn(kCorpusDir / "good");
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::vector<uint8_t> bytes = ReadBytes(file);
    const std::optional<BgraImage> whole = DecodeBmp(bytes);
    ASSERT_TRUE(whole);
    // Starts with an empty prefix and stops one byte short of the whole file, which has been
    // decoded above.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
      // A fresh vector for each length keeps the rest of the file out of the buffer, so a read
      // past the prefix cannot quietly find the right bytes.
      const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + length);
      const std::optional<BgraImage> image = DecodeBmp(prefix);
      if (!image) continue;
      ASSERT_EQ(image->width, whole->width) << "prefix of " << length;
      ASSERT_EQ(image->height, whole->height) << "prefix of " << length;
      ASSERT_TRUE(image->pixels == whole->pixels) << "prefix of " << length;
    }
  }
}

// Small random edits of good files, aimed mostly at the headers where one
// changed field reshapes everything after it. Results are not predicted; the
// decoder must only stay inside its input, finish, and hand out sound images.
class Mutator {
 public:
  // mt19937 gives the same numbers for the same seed on every platform, so a failing round can be
  // repeated.
  explicit Mutator(uint32_t seed) : random_(seed) {}

  // Takes the bytes by value, so the caller's original survives for later rounds. One to three
  // edits are made; the loop ends early once a cut has emptied the vector, since below(0) would
  // divide by zero.
  std::vector<uint8_t> mutate(std::vector<uint8_t> bytes) {
    const uint32_t edits = 1 + below(3);
    for (uint32_t i = 0; i < edits && !bytes.empty(); ++i) edit(bytes);
    return bytes;
  }

  // Gives 0 to bound - 1; bound must not be 0. Plain modulo is used because the standard's
  // distributions may give different results in different libraries.
  uint32_t below(uint32_t bound) { return static_cast<uint32_t>(random_() % bound); }

 private:
  void edit(std::vector<uint8_t>& bytes) {
    // The file header and the longest bitmap header take 14 + 124 = 138 bytes, so 140 covers the
    // headers of every kind. A shorter file limits the range to its own size.
    const std::size_t headerEnd = std::min<std::size_t>(bytes.size(), 140);
    switch (below(5)) {
      case 0:
        // The right side of an assignment is evaluated first, so the new value is drawn before the
        // position. Splitting or reordering the two draws would change every later edit of the
        // same seed.
        bytes[below(static_cast<uint32_t>(headerEnd))] = static_cast<uint8_t>(random_());
        break;
      case 1:
        bytes[below(static_cast<uint32_t>(bytes.size()))] = static_cast<uint8_t>(random_());
        break;
      case 2:
        bytes[below(static_cast<uint32_t>(bytes.size()))] ^= static_cast<uint8_t>(1u << below(8));
        break;
      case 3:
        putBoundaryValue(bytes, below(static_cast<uint32_t>(headerEnd)));
        break;
      default:
        // Cuts the file to between 0 and size - 1 bytes, so this edit always removes at least one.
        bytes.resize(below(static_cast<uint32_t>(bytes.size())));
    }
  }

  // Values that sit on the edges of signed, unsigned and 16-bit ranges.
  void putBoundaryValue(std::vector<uint8_t>& bytes, std::size_t at) {
    static constexpr uint32_t kValues[] = {0,      1,          2,          0x7FFF,     0x8000,
                                           0xFFFF, 0x10000,    0x7FFFFFFF, 0x80000000, 0xFFFFFFFF,
                                           8000,   0xFFFFFFFB, 32768,      32769};
    const uint32_t value = kValues[below(std::size(kValues))];
    // Written low byte first, as BMP fields are, at any offset and not just where a field begins:
    // 0x10000 becomes 00 00 01 00. Near the end only the bytes that fit are written, so the size
    // never changes.
    for (std::size_t i = 0; i < 4 && at + i < bytes.size(); ++i) {
      bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
  }

  // One generator serves both the picking of files and the edits. An added or removed draw
  // anywhere shifts all rounds after it.
  std::mt19937 random_;
};

TEST(BmpDecoderRobustness, RandomEditsOfGoodFilesNeverBreakTheDecoder) {
  std::vector<std::vector<uint8_t>> originals;
  for (const fs::path& file : BmpFilesIn(kCorpusDir / "good")) {
    originals.push_back(ReadBytes(file));
  }
  ASSERT_FALSE(originals.empty());
  Mutator mutator(20240611);
  int decoded = 0;
  for (int round = 0; round < 2000; ++round) {
    // The corpus list is sorted, so the same pick names the same file everywhere. Adding a good
    // file changes the picks, and with them what each round tests.
    const uint32_t pick = mutator.below(static_cast<uint32_t>(originals.size()));
    std::vector<uint8_t> bytes = mutator.mutate(originals[pick]);
    // A cut leaves the old capacity behind the shorter vector, where a read past the end could go
    // unnoticed by AddressSanitizer. This asks for a buffer of the exact size.
    bytes.shrink_to_fit();
    const std::optional<BgraImage> image = DecodeBmp(bytes);
    // Refusing an edited file is a valid outcome; only images that are handed out are checked.
    if (!image) continue;
    ++decoded;
    SCOPED_TRACE("round " + std::to_string(round));
    ExpectWellFormed(*image);
  }
  // Edits to pixel bytes keep files decodable; none decoding would mean the
  // loop only ever exercised the refusal paths.
  EXPECT_GT(decoded, 100);
}

// A minimal BITMAPINFOHEADER file around the given colour table and rows.
std::vector<uint8_t> MakeBmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                             const std::vector<uint8_t>& table, const std::vector<uint8_t>& rows) {
  std::vector<uint8_t> file;
  auto put = [&file](uint32_t value, int size) {
    for (int i = 0; i < size; ++i) file.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  // The colour count is written as 0 below, so this offset is the only field that shows how long
  // the table is: two entries of 4 bytes put the rows at 14 + 40 + 8 = 62. Rows are copied as
  // given, so the caller must already have padded and ordered them.
  const uint32_t pixelsAt = static_cast<uint32_t>(14 + 40 + table.size());
  file.push_back('B');
  file.push_back('M');
  put(pixelsAt + static_cast<uint32_t>(rows.size()), 4);
  put(0, 4);
  put(pixelsAt, 4);
  put(40, 4);
  put(static_cast<uint32_t>(width), 4);
  // The cast keeps the two's complement bits, so a negative height reaches the file as such and
  // marks the rows as top-down.
  put(static_cast<uint32_t>(height), 4);
  put(1, 2);
  put(bits, 2);
  put(compression, 4);
  put(static_cast<uint32_t>(rows.size()), 4);
  for (int field = 0; field < 4; ++field) put(0, 4);  // resolution, colour counts
  file.insert(file.end(), table.begin(), table.end());
  file.insert(file.end(), rows.begin(), rows.end());
  return file;
}

uint8_t PatternByte(int32_t x, int32_t y, int channel) {
  // The cast wraps at 256. Channels lie 85 apart and 7 shares no factor with 256, so swapped
  // channels or a shift within a row of up to 40 pixels change the value: x 2, y 1, channel 1
  // gives 14 + 31 + 85 = 130.
  return static_cast<uint8_t>(x * 7 + y * 31 + channel * 85);
}

// Widths 1 to 40 reach every remainder of a vectorised loop and of the row
// padding; the corpus pictures are all narrower than one vector.
TEST(BmpDecoderRows, TrueColourRowsOfEveryWidthKeepEachPixel) {
  struct Case {
    uint16_t bits;
    bool topDown;
  };
  for (const Case& c : {Case{24, false}, Case{24, true}, Case{32, false}, Case{32, true}}) {
    for (int32_t width = 1; width <= 40; ++width) {
      SCOPED_TRACE("bits " + std::to_string(c.bits) + " width " + std::to_string(width) +
                   (c.topDown ? " top-down" : " bottom-up"));
      const int32_t height = 3;
      // Rounds the row up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, and (120 + 31)
      // / 32 * 4 gives 16 bytes, the last of them padding.
      const std::size_t stride = (static_cast<std::size_t>(width) * c.bits + 31) / 32 * 4;
      // Only pixel bytes are overwritten below. Padding keeps 0xEE, so a decoder that ran on into
      // it would hand out wrong colours.
      std::vector<uint8_t> rows(stride * height, 0xEE);
      for (int32_t stored = 0; stored < height; ++stored) {
        // The pattern follows the picture's row, not the stored one: in a bottom-up file of 3
        // rows, stored row 0 is y 2. Both orders must therefore decode to the same image.
        const int32_t y = c.topDown ? stored : height - 1 - stored;
        for (int32_t x = 0; x < width; ++x) {
          uint8_t* pixel = rows.data() + stored * stride + x * (c.bits / 8);
          // At 32 bits the fourth byte is filled too, with 255 at the top left corner, so the
          // check for 0 below proves that the decoder clears it instead of copying it.
          for (int channel = 0; channel < c.bits / 8; ++channel) {
            pixel[channel] = PatternByte(x, y, channel);
          }
        }
      }
      const std::optional<BgraImage> image =
          DecodeBmp(MakeBmp(width, c.topDown ? -height : height, c.bits, 0, {}, rows));
      ASSERT_TRUE(image);
      for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
          const uint8_t* out = image->row(y) + 4 * x;
          ASSERT_EQ(out[0], PatternByte(x, y, 0)) << x << "," << y;
          ASSERT_EQ(out[1], PatternByte(x, y, 1)) << x << "," << y;
          ASSERT_EQ(out[2], PatternByte(x, y, 2)) << x << "," << y;
          ASSERT_EQ(out[3], 0) << x << "," << y;
        }
      }
    }
  }
}

// The side limits, built in memory because a file at the limit is too big to
// commit. 1-bit rows keep even the widest picture at 4 KiB.
TEST(BmpDecoderLimits, SidesUpToTheLimitDecodeAndOneMoreIsRefused) {
  struct Case {
    int32_t width;
    int32_t height;
    bool accepted;
  };
  // Entry 0 is black and entry 1 white, each as blue, green, red and an unused byte.
  const std::vector<uint8_t> twoColours = {0, 0, 0, 0, 255, 255, 255, 0};
  for (const Case& c :
       {Case{kMaxPictureSide, 1, true}, Case{kMaxPictureSide + 1, 1, false},
        Case{1, kMaxPictureSide, true}, Case{1, -kMaxPictureSide, true},
        Case{1, kMaxPictureSide + 1, false}, Case{1, -kMaxPictureSide - 1, false}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    // Widened before the sign is changed, so the number of rows is positive for top-down cases as
    // well.
    const int64_t rows = c.height < 0 ? -int64_t{c.height} : c.height;
    const std::size_t stride = (static_cast<std::size_t>(c.width) + 31) / 32 * 4;
    // The refused cases get all their rows too, which leaves the side as the only thing wrong with
    // them. Every bit is 1, so every pixel is white.
    std::vector<uint8_t> pixels(stride * static_cast<std::size_t>(rows), 0xFF);
    const std::optional<BgraImage> image =
        DecodeBmp(MakeBmp(c.width, c.height, 1, 0, twoColours, pixels));
    ASSERT_EQ(image.has_value(), c.accepted);
    if (!image) continue;
    ExpectWellFormed(*image);
    // The last pixel is the bottom right one. White there shows that the decoding reached the far
    // end of the row or column.
    EXPECT_EQ(ColourAt(*image, image->pixels.size() / 4 - 1), 0xFFFFFFu);
  }
}

// A run-length stream of a few bytes claiming a large picture is decoded into
// rows of its own depth, never into 32-bit ones: 8000 x 8000 at 8 bits is
// 64 MB where 32 bits would be 256. Pixels the stream skips read as black
// through a black entry of the table, or through 32 bits when the table is
// full without one.
TEST(BmpDecoderRunLength, PicturesKeepTheirIndicesAndSkippedPixelsStayBlack) {
  struct Case {
    int32_t side;
    bool blackInTable;
  };
  // Three of index 1, end of line, two to the right, two of index 1, end of
  // bitmap.
  const std::vector<uint8_t> stream = {3, 1, 0, 0, 0, 2, 2, 0, 2, 1, 0, 1};
  for (const Case& c : {Case{8000, true}, Case{5, true}, Case{5, false}}) {
    SCOPED_TRACE(std::to_string(c.side) + (c.blackInTable ? " with black" : " without black"));
    // Without black: 256 entries, all white but index 1, a light grey.
    std::vector<uint8_t> table = {0, 0, 0, 0, 255, 255, 255, 0};
    // A full table leaves no index free for an added black. Entry 1 starts at byte 4, and its
    // three channels of 200 make the light grey 0xC8C8C8.
    if (!c.blackInTable) {
      table.clear();
      for (int i = 0; i < 256; ++i) table.insert(table.end(), {255, 255, 255, 0});
      table[4] = table[5] = table[6] = 200;
    }
    // The stream ends with an explicit end of bitmap long before the last row. That is accepted,
    // unlike data that simply runs out, which the malformed corpus expects to be refused.
    const std::vector<uint8_t> file = MakeBmp(c.side, c.side, 8, 1, table, stream);
    const std::optional<BmpPicture> picture = DecodeBmpPicture(file);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->bits, c.blackInTable ? 8 : 32);
    // The large picture takes 8000 x 8000 = 64,000,000 bytes. The small one takes 8 x 5 = 40 bytes
    // at 8 bits, or 20 x 5 = 100 at 32.
    EXPECT_EQ(picture->pixels.size(),
              static_cast<std::size_t>(DibRowStride(c.side, picture->bits)) *
                  static_cast<std::size_t>(c.side));
    if (c.side > 5) continue;  // the colours are those of the small pictures
    const std::optional<BgraImage> image = DecodeBmp(file);
    ASSERT_TRUE(image);
    const BgraImage widened = Widened(*picture);
    ASSERT_TRUE(widened.pixels == image->pixels);
    // Index 1 is white in the two-entry table and 200 in each channel, 0xC8, in the full one.
    const uint32_t lit = c.blackInTable ? 0xFFFFFFu : 0xC8C8C8u;
    // The bottom row starts with three lit pixels; the second row from the
    // bottom has two from column 2.
    EXPECT_EQ(ColourAt(widened, 4 * 5 + 0), lit);
    // Rows count from the top here, so 4 * 5 begins the bottom row of the 5 x 5 picture. The run
    // covered columns 0 to 2, and the end of line skipped columns 3 and 4.
    EXPECT_EQ(ColourAt(widened, 4 * 5 + 3), 0u);
    // The end of line returned to column 0, and the delta then moved two columns right and no rows
    // up, so columns 0 and 1 were skipped.
    EXPECT_EQ(ColourAt(widened, 3 * 5 + 1), 0u);
    EXPECT_EQ(ColourAt(widened, 3 * 5 + 2), lit);
    // The top row lies beyond the end of bitmap. In the picture without black in its table, index
    // 0 would show white here, so this also proves that skipped pixels are not just left at index
    // 0.
    EXPECT_EQ(ColourAt(widened, 0), 0u);
  }
}

}  // namespace
}  // namespace yunfan
