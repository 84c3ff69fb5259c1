// yfvision --json: the escaping of its strings, and the commands that work on
// files, each against its own text form.
#include <gtest/gtest.h>

#include <sstream>

#include "bitmap/bitmap_object.h"
#include "tests/support/json_lines.h"
#include "tests/support/yfvision_files_test.h"
#include "tools/yfvision/json_object.h"

namespace yunfan {
namespace yfvision_json_test {

using testing_support::Json;
using testing_support::ParseJson;
using Outcome = testing_support::YfvisionOutcome;

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

TEST(JsonStringTest, EscapesIntoAsciiThatReadsBack) {
  struct Case {
    std::string text, json;
  } cases[] = {
      {"plain text", R"("plain text")"},
      {R"(a "quoted" C:\path\)", R"("a \"quoted\" C:\\path\\")"},
      {"lines\n\ttab\r\b\f", R"("lines\n\ttab\r\b\f")"},
      {std::string("nul\0 \x01\x1f\x7f", 8), R"("nul\u0000 \u0001\u001f\u007f")"},
      {"斗牛1百场 ", R"("\u6597\u725b1\u767e\u573a ")"},
      {"\xF0\x9F\x98\x80", R"("\ud83d\ude00")"},  // past U+FFFF: a surrogate pair
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const std::string json = yfvision::JsonString(c.text);
    EXPECT_EQ(json, c.json);
    const std::optional<Json> read = ParseJson(json);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text(), c.text);
  }
  // Bytes that are no UTF-8 (a stray continuation byte, a lead byte cut
  // short, an encoded surrogate) still make valid JSON, each marked U+FFFD.
  EXPECT_EQ(yfvision::JsonString("a\x80z\xE5"), R"("a\ufffdz\ufffd")");
  EXPECT_EQ(yfvision::JsonString("\xED\xA0\x80"), R"("\ufffd\ufffd\ufffd")");
}

TEST(JsonStringTest, ObjectsNestInTheOrderBuilt) {
  using yfvision::JsonObject;
  const JsonObject inner = JsonObject().Number("x", -3).Flag("on", false);
  const std::vector<JsonObject> objects{inner, JsonObject()};
  const std::vector<std::string> texts{"a\"", "始"};
  const JsonObject whole = JsonObject()
                               .Text("key \"q\"", "v")
                               .Object("inner", inner)
                               .Objects("objects", objects)
                               .Texts("texts", texts)
                               .Merge(JsonObject().Number("big", int64_t{1} << 40))
                               .Merge(JsonObject());
  EXPECT_EQ(whole.str(), R"({"key \"q\"":"v","inner":{"x":-3,"on":false},)"
                         R"("objects":[{"x":-3,"on":false},{}],"texts":["a\"","\u59cb"],)"
                         R"("big":1099511627776})");
  ASSERT_TRUE(ParseJson(whole.str()));
}

class YfvisionJsonTest : public testing_support::YfvisionFilesTest {
 protected:
  // A 24-bit picture, white but for the red pixels given.
  std::string Write(const std::string& name, int32_t width, int32_t height,
                    const std::vector<std::pair<int32_t, int32_t>>& red) {
    新位图操作类 image;
    EXPECT_TRUE(image.CreateBlank(width, height, 24));
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) image.WritePixel(x, y, 0xFFFFFF);
    for (const auto& [x, y] : red) image.WritePixel(x, y, 0x0000FF);
    return WriteBytes(name, image.ToBmpFileBytes());
  }
  std::string Render(const std::string& name, const std::string& text) {
    EXPECT_EQ(Run({"render-text", PathIn(name), text}).code, 0);
    return PathIn(name);
  }

  // Every line of stdout one JSON object, nothing on stderr, and the same
  // exit code as the command gives without --json.
  static Outcome RunJson(std::vector<std::string> arguments) {
    const Outcome text = Run(arguments);
    arguments.push_back("--json");
    const Outcome json = Run(arguments);
    EXPECT_EQ(json.code, text.code);
    EXPECT_EQ(json.err, "");
    for (const std::string& line : LinesOf(json.out)) {
      const std::optional<Json> object = ParseJson(line);
      EXPECT_TRUE(object && std::holds_alternative<Json::Object>(object->value)) << line;
    }
    return json;
  }
};

// The places that find, find-all, colour, text and pattern print, and
// whether they found any, are those of the text form: "X Y" becomes
// {"x":X,"y":Y}, and the text form's "-1 -1" for none is no line.
TEST_F(YfvisionJsonTest, PlacesAreTheTextFormsPlaces) {
  const std::string image = Write("image.bmp", 20, 10, {{3, 2}, {4, 2}, {15, 7}, {16, 7}});
  const std::string templ = Write("template.bmp", 2, 1, {{0, 0}, {1, 0}});
  const std::string absent = Write("absent.bmp", 3, 1, {{0, 0}, {1, 0}, {2, 0}});
  const std::string cell = Render("cell.bmp", "Yf42");
  struct Case {
    std::vector<std::string> arguments;
    std::size_t places;
  } cases[] = {
      {{"find", image, templ}, 1},
      {{"find", image, absent}, 0},
      {{"find-all", image, templ}, 2},
      {{"find-all", image, absent}, 0},
      {{"colour", image, "#FF0000"}, 4},
      {{"colour", image, "0x00FF00"}, 0},
      {{"pattern", image, templ, "--background", "0xFFFFFF"}, 1},
      {{"pattern", image, templ, "--background", "0xFFFFFF", "--all", "--centre"}, 2},
      {{"pattern", image, absent, "--background", "0xFFFFFF"}, 0},
      {{"text", cell, "Yf42"}, 1},
      {{"text", cell, "Yf42", "--all", "--centre"}, 1},
      {{"text", image, "Yf42"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const Outcome json = RunJson(c.arguments);
    EXPECT_EQ(json.code, c.places > 0 ? 0 : 1);
    std::string expected;
    for (const std::string& line : LinesOf(Run(c.arguments).out)) {
      std::istringstream words(line);
      int32_t x = 0, y = 0;
      ASSERT_TRUE(words >> x >> y) << line;
      if (x != -1 || y != -1)
        expected += "{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + "}\n";
    }
    EXPECT_EQ(json.out, expected);
    EXPECT_EQ(LinesOf(json.out).size(), c.places);
  }
  // --json before the command is the command's own.
  EXPECT_EQ(Run({"--json", "find", image, templ}).out, "{\"x\":16,\"y\":7}\n");
}

TEST_F(YfvisionJsonTest, ReadingsAndExplanationsAreObjects) {
  const std::string image = Write("image.bmp", 20, 10, {{3, 2}, {4, 2}, {15, 7}, {16, 7}});
  const std::string templ = Write("template.bmp", 2, 1, {{0, 0}, {1, 0}});
  const std::string absent = Write("absent.bmp", 3, 1, {{0, 0}, {1, 0}, {2, 0}});
  const std::string number = Render("number.bmp", "42"), han = Render("han.bmp", "始");
  struct Case {
    std::vector<std::string> arguments;
    int code;
    std::string out;
  } cases[] = {
      {{"read", number, "--number"}, 0, "{\"number\":42}\n"},
      {{"read", number, "--digits"}, 0, "{\"text\":\"42\"}\n"},
      {{"read", han, "--chars", "开始"}, 0, "{\"text\":\"\\u59cb\"}\n"},
      {{"read", image, "--number"}, 1, ""},
      {{"read", image, "--chars", "42"}, 1, ""},
      {{"explain", image, templ},
       0,
       R"({"found":true,"template":{"width":2,"height":1},"image":{"width":20,"height":10},)"
       R"("nearest":{"x":15,"y":7,"centre":{"x":16,"y":7}},"differing":0,"compared":2,)"
       R"("pixels":[]})"
       "\n"},
      {{"explain", absent, image},
       1,
       R"({"found":false,"template":{"width":20,"height":10},"image":{"width":3,"height":1},)"
       R"("notes":["the template is larger than the image: it can be found nowhere"]})"
       "\n"},
      {{"pattern", image, absent, "--background", "0xFFFFFF", "--explain"},
       1,
       R"({"explain":{"background":{"value":255,"colour":"0xFFFFFF"},)"
       R"("anchor":{"x":0,"y":0,"value":249,"colour":"0x0000FF"},"points":2,)"
       R"("best":{"x":14,"y":7,"matching":2,"required":2,)"
       R"("anchor_pixel":{"value":255,"colour":"0xFFFFFF"},"anchor_within":false}}})"
       "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const Outcome json = RunJson(c.arguments);
    EXPECT_EQ(json.code, c.code);
    EXPECT_EQ(json.out, c.out);
  }
  // Where the template is not found, the first differing pixels are listed
  // beside their count, with the values and colours the text form gives.
  const std::string shifted = Write("shifted.bmp", 2, 2, {{0, 0}, {1, 1}});
  const Outcome explained = RunJson({"explain", image, shifted});
  const std::optional<Json> object = ParseJson(explained.out);
  ASSERT_TRUE(object);
  EXPECT_EQ(explained.code, 1);
  const std::string text = Run({"explain", image, shifted}).out;
  const int64_t differing = (*object)["differing"].number();
  EXPECT_NE(text.find("differing pixels: " + std::to_string(differing) + " of 4\n"),
            std::string::npos)
      << text;
  ASSERT_EQ((*object)["pixels"].array().size(), static_cast<std::size_t>(differing));
  for (const Json& pixel : (*object)["pixels"].array()) {
    const std::string told = "  " + std::to_string(pixel["x"].number()) + " " +
                             std::to_string(pixel["y"].number()) + ": image " +
                             std::to_string(pixel["image"]["value"].number()) + " (" +
                             pixel["image"]["colour"].text() + ") vs template " +
                             std::to_string(pixel["template"]["value"].number()) + " (" +
                             pixel["template"]["colour"].text() + ")\n";
    EXPECT_NE(text.find(told), std::string::npos) << told << text;
  }
}

// A failure with --json: exit 2 as without it, nothing on stdout, and one
// JSON object on stderr whose error is the text form's message, the names
// in it (quotes, Chinese) read back as they were given.
TEST_F(YfvisionJsonTest, FailuresAreOneObjectOnStderr) {
  const std::string image = Write("image.bmp", 4, 4, {});
  const std::string junk = WriteBytes("junk.bmp", {'B', 'M', 0, 0});
  const std::string strange = PathIn("缺\"失'.bmp");
  const std::string shortHeader = "the file is shorter than a BMP file header";
  struct Case {
    std::vector<std::string> arguments;
    std::string error, reason;
  } cases[] = {
      {{"find", strange, image, "--json"}, strange + ": cannot read: ", ""},
      {{"find", junk, image, "--json"},
       junk + ": not a BMP file that can be decoded: " + shortHeader,
       shortHeader},
      {{"colour", image, "red", "--json"}, "colour: not a number: 'red'", ""},
      {{"find", image, "--json"}, "TEMPLATE is required; expected: find IMAGE TEMPLATE", ""},
      {{"--json", "teleport"}, "unknown command 'teleport' (see --help)", ""},
      // A command that prints no results takes no --json.
      {{"click", "1", "2", "3", "--json"}, "unexpected: --json; expected: click HANDLE X Y", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_EQ(outcome.out, "");
    ASSERT_EQ(LinesOf(outcome.err).size(), 1u) << outcome.err;
    const std::optional<Json> failure = ParseJson(outcome.err);
    ASSERT_TRUE(failure) << outcome.err;
    EXPECT_EQ((*failure)["error"].text().rfind(c.error, 0), 0u) << outcome.err;
    if (c.reason.empty()) {
      EXPECT_TRUE((*failure)["reason"].isNull() ||
                  (*failure)["error"].text().ends_with(": " + (*failure)["reason"].text()))
          << outcome.err;
    } else {
      EXPECT_EQ((*failure)["reason"].text(), c.reason);
    }
    // Without --json the same message, in words.
    std::vector<std::string> plain;
    for (const std::string& argument : c.arguments)
      if (argument != "--json") plain.push_back(argument);
    if (c.arguments.back() == "--json" && c.arguments[0] != "click") {
      EXPECT_EQ(Run(plain).err, "yfvision: " + (*failure)["error"].text() + "\n");
    }
  }
}

}  // namespace
}  // namespace yunfan
