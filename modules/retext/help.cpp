// The two help pages of RETEXT, paged below the command line.
#include "modules/retext/retext.h"
#include "runtime/pager.h"

namespace retext {

namespace {

// A blank cannot be typed as a character operand, since the entry is split at blanks; it has to be
// written char(32). The list also ends without END, at an empty line or at the last edit line.
const char* const kPage1[] = {
    "RETEXT <ascii_file>,<converted_file>",
    "converts the text file according to CONVERSIONS list:",
    "",
    "CONVERSIONS:",
    "R <char1> <char2>        Replace char <char1> by <char2>",
    "D <char1>                Delete  char <char1>",
    "T \"<text1>\" \"<text2>\"    Replace <text1> by <text2>",
    "END",
    "",
    "Non-printable characters are denoted as char(n) n=decimal value.",
    "For example, char(13) is a carriage return and char(44) a comma.",
    "",
    "The texts <text1> and <text2> are limited by the character \" .",
    "This character can be replaced by another by a TEXTLIMIT",
    "specification. Example: TEXTLIMIT=* ",
};

// Matching runs on the input bytes, not on the result: "MELTA 77K" is taken whole at its M, so R A
// a never sees the A inside it. In 111,112222 the first 111 becomes "three ", the comma goes, and
// 112 fails the match, so its digits pass unchanged.
const char* const kPage2[] = {
    "..........................................................................",
    "Example:",
    "",
    "EXPLINES CUR+1,CUR+3,TXT1.TXT",
    "AAAAAAAAAAAAAAAABBB MELTA 77K BBBBBBBBBCCCCCCCCCCCCC",
    "111,111,111,111,112222222222222::::::::::",
    "AAAAAAAAAA MELTA 77K BBBBBBBBBBBBBCCCCCCCCCC",
    "",
    "RETEXT TXT1.TXT,TXT2.TXT",
    "CONVERSIONS:",
    "R A a",
    "R B b",
    "T \"MELTA 77K\" \"Melta\"",
    "D ,",
    "T \"111\" \"three \"",
    "END",
    "",
    "IMPLINES TXT2.TXT",
    "aaaaaaaaaaaaaaaabbb Melta bbbbbbbbbCCCCCCCCCCCCC",
    "three three three three 112222222222222::::::::::",
    "aaaaaaaaaa Melta bbbbbbbbbbbbbCCCCCCCCCC",
};

}  // namespace

// Reached from run() when the command has fewer than two file names, before any specification is
// read or file opened.
void help() {
  rt::pager_start();
  rt::pager_page(kPage1, rt::PageEnd::kMore);
  rt::pager_page(kPage2, rt::PageEnd::kLast);
}

}  // namespace retext
