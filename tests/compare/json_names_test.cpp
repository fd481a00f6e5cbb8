// JSON of file names that are not UTF-8: every document parses, and each byte outside UTF-8 comes
// back, through Python's surrogateescape, as the byte it was.
#include <gtest/gtest.h>

#include <string>

#include "pictures.h"
#include "support/temp_dir.h"

namespace {

constexpr int side = 32;

TEST(JsonNames, BytesThatAreNotUtf8AreEscapedReversibly) {
    TempDir dir;
    const std::string grey = textured_grey(side, side, 8);
    write_file(dir.file("ref.pgm"), pgm_file(grey, side, side));
    struct Case {
        const char* what;
        std::string name;     // the coded picture's file name
        std::string escaped;  // how the document spells it
    };
    const Case cases[] = {
        {"UTF-8 as it is", "caf\xc3\xa9.pgm", "caf\xc3\xa9.pgm"},
        {"bytes of Latin-1", "caf\xe9.pgm", "caf\\udce9.pgm"},
        {"a cut sequence and a lone continuation byte", "a\xc3.\x80\xff.pgm", "a\\udcc3.\\udc80\\udcff.pgm"},
        {"an encoded surrogate and an overlong slash", "\xed\xa0\x80\xc0\xaf.pgm", "\\udced\\udca0\\udc80\\udcc0\\udcaf.pgm"},
        {"a control character and a quote", "q\"\x01.pgm", "q\\\"\\u0001.pgm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(dir.file(c.name), pgm_file(with_noise(grey, 4, 9), side, side));
        // A scored pair, and a failed one whose message holds the name too.
        for (const std::string& coded : {c.name, "missing-" + c.name}) {
            const ProgramResult r = run_program(COMPARE_PATH, {"--json", dir.file("ref.pgm"), dir.file(coded)});
            const std::string spelled = "\"coded\": \"" + dir.file(coded == c.name ? c.escaped : "missing-" + c.escaped) + "\"";
            EXPECT_NE(r.out.find(spelled), std::string::npos) << r.out;
            // Parsed strictly as UTF-8, with the names turned back into bytes.
            write_file(dir.file("document.json"), r.out);
            write_file(dir.file("expected"), dir.file(coded));
            const ProgramResult check = shell(
                "/usr/bin/python3 -c 'import json, os, sys\n"
                "doc = json.loads(open(sys.argv[1], \"rb\").read().decode(\"utf-8\"))\n"
                "result = doc[\"results\"][0]\n"
                "assert os.fsencode(result[\"coded\"]) == open(sys.argv[2], \"rb\").read(), result\n"
                "print(\"error\" in result)' " +
                quote(dir.file("document.json")) + " " + quote(dir.file("expected")));
            EXPECT_EQ(check.status, 0) << check.err;
            EXPECT_EQ(check.out, coded == c.name ? "False\n" : "True\n");
        }
    }
}

}  // namespace
