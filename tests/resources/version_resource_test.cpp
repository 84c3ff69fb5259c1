// What Explorer's Properties show of the built executables, read from the
// files through the same calls it makes: the version resource's numbers and
// strings, and the icon.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdint>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "core/version.h"

namespace {

// The path is where the built file lies; the file name is what its version resource must claim,
// and also supplies the test's name.
struct Executable {
  const wchar_t* path;
  const wchar_t* fileName;
  bool hasIcon;
};

// Each row runs through both tests below. A file name needs a dot, since the name generator at the
// end reads up to it without checking for the end of the string.
const Executable kExecutables[] = {
    {YF_YUNFAN_EXE, L"yunfan.exe", true},
    {YF_YFVISION_EXE, L"yfvision.exe", true},
    {YF_TABLE_SIM_EXE, L"table-sim.exe", false},
};

// Widens char by char, which is right for ASCII only; that is enough for version numbers.
std::wstring Widen(const char* ascii) {
  std::wstring wide;
  for (; *ascii != '\0'; ++ascii) wide += static_cast<wchar_t>(*ascii);
  return wide;
}

// The file's whole version resource; empty when it has none.
std::vector<uint8_t> VersionBlock(const wchar_t* path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  if (size == 0) return {};
  std::vector<uint8_t> block(size);
  if (!GetFileVersionInfoW(path, 0, size, block.data())) return {};
  return block;
}

// A string of the block's first language, as Explorer picks it.
std::optional<std::wstring> StringValue(std::vector<uint8_t>& block, const wchar_t* name) {
  struct Translation {
    WORD language;
    WORD codePage;
  };
  Translation* translations = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&translations), &length) ||
      length < sizeof(Translation))
    return std::nullopt;
  // Language and code page become four hex digits each: 0x0409 and 0x04B0 give
  // \StringFileInfo\040904b0\ProductName. The part before the name takes 25 characters, leaving 38
  // for the name and one for the terminator.
  wchar_t query[64];
  std::swprintf(query, 64, L"\\StringFileInfo\\%04x%04x\\%ls", translations[0].language,
                translations[0].codePage, name);
  wchar_t* value = nullptr;
  if (!VerQueryValueW(block.data(), query, reinterpret_cast<void**>(&value), &length) ||
      value == nullptr)
    return std::nullopt;
  // VerQueryValueW returns pointers into the block itself, so the text is copied out and nothing
  // is freed.
  return std::wstring(value);
}

class VersionResource : public testing::TestWithParam<Executable> {};

TEST_P(VersionResource, CarriesTheProjectVersionAndTheProductName) {
  const Executable& exe = GetParam();
  std::vector<uint8_t> block = VersionBlock(exe.path);
  ASSERT_FALSE(block.empty()) << "no version resource in " << exe.fileName << " (error "
                              << GetLastError() << ")";

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // MAKELONG takes the low word first. Version 2.3.4 gives 0x00020003 here and 0x00040000 below,
  // that is 2.3.4.0.
  const DWORD high = MAKELONG(yunfan::kVersionMinor, yunfan::kVersionMajor);
  const DWORD low = MAKELONG(0, yunfan::kVersionPatch);
  EXPECT_EQ(fixed->dwFileVersionMS, high);
  EXPECT_EQ(fixed->dwFileVersionLS, low);
  EXPECT_EQ(fixed->dwProductVersionMS, high);
  EXPECT_EQ(fixed->dwProductVersionLS, low);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  EXPECT_EQ(StringValue(block, L"ProductName"), std::wstring(L"\u4e91\u5e06\u684c\u4f34"));
  EXPECT_EQ(StringValue(block, L"ProductVersion"), Widen(yunfan::kVersion));
  // The file version has a fourth part, the zero in the low word above; the product version string
  // has none.
  EXPECT_EQ(StringValue(block, L"FileVersion"), Widen(yunfan::kVersion) + L".0");
  EXPECT_EQ(StringValue(block, L"OriginalFilename"), std::wstring(exe.fileName));
  // The wording differs between programs, so only its presence and a length above 10 are required.
  const std::optional<std::wstring> description = StringValue(block, L"FileDescription");
  ASSERT_TRUE(description.has_value());
  EXPECT_GT(description->size(), 10u);
}

TEST_P(VersionResource, ShowsTheProgramIconWhereItHasOne) {
  const Executable& exe = GetParam();
  HICON large = nullptr;
  const UINT count = ExtractIconExW(exe.path, 0, &large, nullptr, 1);
  // The caller owns the extracted icon. It is destroyed before the checks, as a failed ASSERT
  // leaves the function at once; afterwards the handle is only compared with null.
  if (large != nullptr) DestroyIcon(large);
  if (!exe.hasIcon) {
    EXPECT_EQ(count, 0u) << exe.fileName;
    return;
  }
  ASSERT_GE(count, 1u) << exe.fileName;
  ASSERT_NE(large, nullptr);

  // The icon is the program's own, drawn 32 x 32.
  HMODULE module = LoadLibraryExW(exe.path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  // Loaded as data, the executable's resources can be read without running its code.
  ASSERT_NE(module, nullptr);
  HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
  EXPECT_NE(group, nullptr);
  if (group != nullptr) {
    // The pointer leads into the loaded module and is valid only until FreeLibrary.
    const auto* directory = static_cast<const uint8_t*>(LockResource(LoadResource(module, group)));
    ASSERT_NE(directory, nullptr);
    // GRPICONDIR: reserved, type 1, count; then 14-byte entries (width, height, ...).
    EXPECT_EQ(directory[2], 1);
    EXPECT_GE(directory[4], 1);
    // The header is 6 bytes long, so bytes 6 and 7 are the width and height of the first entry.
    EXPECT_EQ(directory[6], 32);
    EXPECT_EQ(directory[7], 32);
  }
  FreeLibrary(module);
}

INSTANTIATE_TEST_SUITE_P(Executables, VersionResource, testing::ValuesIn(kExecutables),
                         [](const testing::TestParamInfo<Executable>& param) {
                           // Test names can't hold dots or hyphens, so "table-sim.exe" becomes
                           // "table_sim".
                           std::string name;
                           for (const wchar_t* c = param.param.fileName; *c != L'.'; ++c)
                             name += *c == L'-' ? '_' : static_cast<char>(*c);
                           return name;
                         });

}  // namespace
