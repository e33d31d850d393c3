// The help of INDEX: eight pages through the pager below the command line.
#include "modules/index/index.h"
#include "runtime/pager.h"

namespace idx {
namespace {

// Shows the built-in help as eight screens of fixed text, passed in order to the pager by
// index_help. The first seven are arrays printed whole, while the last is put together line by
// line around a short note. The texts describe rules that are coded elsewhere in the module, such
// as the accepted formats and defaults, and nothing ties the two together, so a changed rule needs
// its page changed by hand. In the strings "\\" prints as one '\'.
constexpr const char* kPage1[] = {
    "INDEX <filespec>,L ",
    "writes a list of the files given by <filespec> into the edit field from ",
    "line L on (default CUR+1). If <filespec> contains a path, the current Melta ",
    "datapath and the current drive and directory of the operating system are ",
    "changed to it. The default <filespec> is *.* in the current datapath. ",
    "Examples: ",
    "INDEX C:\\DATA,10      lists all files of C:\\DATA from line 10 on ",
    "INDEX \\WORK\\*.EDT     lists the edit files of \\WORK ",
    "INDEX JOB*            lists the files JOB*.* of the datapath ",
    "INDEX 25              lists the files of the datapath from line 25 on ",
    "INDEX \\E\\EX\\P,CUR+3   lists \\E\\EX\\P of the current drive ",
};

// The type names here are the ones a specification can use. DIR works for directories because
// file_name_type_set gives them that type while their command is chosen and empties it afterwards.
// SHOW for all other files is the command file_record_fill puts in before the type is looked at.
constexpr const char* kPage2[] = {
    " ",
    "Every file in the list is preceded by a suitable Melta- or DOS-command which ",
    "can be activated directly. The default commands are: ",
    "  directories       CHPATH            edit files (.EDT)  SHOW ",
    "  data files (.DSF) FILE SHOW         matrices (.MAT,.M) /ARRAYVIEW ",
    "  kelmo files (.TUT) /KELMOVIEW       pixel files (.MPX) DRAWPIX FILE ",
    "  binary files (.BIN) /BYTEVIEW       touch chains (.TCH) /CHAINVIEW ",
    "  programs (.COM,.EXE) >              archives (.ZIP)    >PKUNZIP -V ",
    "  PostScript (.PS,.EPS) /PS-VIEW      all other files    SHOW ",
    "The command of a file type can be changed by a specification ",
    "<type>=<command> where a '_' in <command> stands for a blank. ",
    "For example: TXT=IMPLINES , TMP=>DEL , TUT=/ , DSF=FILE_EDIT , DIR=DISK ",
};

// The sources of the comments named here are the four readers called by file_comment_get; a new
// reader there needs a sentence on this page.
constexpr const char* kPage3[] = {
    " ",
    "File names are often short and uninformative. Things can be made easier by ",
    "comments: INDEX reads them from the files themselves. For a data file (.DSF) ",
    "the comment consists of its text lines, for a matrix file (.MAT,.M) of its ",
    "text records and for an edit file (.EDT) of the text after '/' on its first ",
    "line (written as SAVE <file> / <comment>). Pixel files show their mode. ",
    "Each line of the list holds the command and the file name, the comment, ",
    "the size of the file and the date and time of its last change. ",
    "The default width of the list is the width of the window (72). ",
    "Dates are written as DD.MM.YY and times as HH:MM. ",
    "Directories come first and the files follow in the order of the directory. ",
};

// GROUPING takes at most kMaxGroups types, 40, which the text does not mention. FORMAT=BARE sets
// the size, date, time and comment columns to zero in widths_read, whatever the other
// specifications say.
constexpr const char* kPage4[] = {
    " ",
    "Specifications of INDEX are: ",
    " GROUPING=<type1>,<type2>,... -> The files are listed in groups: first ",
    "                           the directories, then the files of <type1>, ",
    "                           <type2>,... and finally all other files. ",
    " SORT=<order>           -> Sorts the files (not the directories) by ",
    "                           <order>=DATE, TIME, SIZE, NAME, TYPE or DOS. ",
    "                           A '-' before <order> reverses the order, for ",
    "                           example SORT=-SIZE. DOS is the directory order. ",
    " FORMAT=BARE            -> Only the commands and the file names. ",
};

// The formats must be spelled as in the tables of date_format_code and time_format_code, which
// compare whole strings. A spelling not found there gives the default without a message, so this
// page is where a user learns the valid ones. A new format needs an entry in the table, a width in
// date_width or time_width, and a line here.
constexpr const char* kPage5[] = {
    " ",
    " SIZE=<n>               -> <n>=0 : do not print file size ",
    " DATE=<format>          -> Format of the date: DD.MM.YY (default), ",
    "                           DD/MM/YY, DDMMYY, YYMMDD, MM/DD/YY or ",
    "                           0 (no date). ",
    " TIME=<format>          -> Format of the time: HH:MM (default), ",
    "                           HH:MM:SS, HH.MM.SS, HH.MM or 0 (no time). ",
};

// The 72 is plain text; widths_read takes the default from the host's window_columns. WIDTH is
// accepted from 0 to kLineColumns, 252, and a value outside that ends the run with a message. For
// COMMENTS, a number given as the second word is held to the same range.
constexpr const char* kPage6[] = {
    " ",
    " WIDTH=<n>              -> Sets the printing width. The default value is 72. ",
    "                           The comments fill what is left of the width. ",
    " COMMENTS=<n>           -> <n> is the width of the comments, 0: no comments. ",
    " COMMENTS=RIGHT,<n>     -> The comments come after the date and time, at ",
    "                           most <n> characters (default: the line width). ",
    " COMMENTS=LEFT,<n>      -> The comments come before the size (default). ",
    " CASE=LOWER             -> The list is written in lower case. ",
    " CASE=UPPER             -> The list is written in upper case. ",
};

// Whether OUTFILE names a path is decided in output_settings_read by a ':' in the value; without
// one the data path is put in front. DISPLAY=OFF also changes how the file is written: through a
// stream kept open instead of the results file.
constexpr const char* kPage7[] = {
    " ",
    " OUTFILE=<file>         -> Directs the output to a text file. If no path is ",
    "                           given, the file is written in the listed ",
    "                           directory. The edit field is not changed. ",
    " DISPLAY=OFF            -> Nothing is shown on the screen. With OUTFILE ",
    "                           the lines keep their trailing blanks. ",
};

// Only the text of the last page; the blank lines around it come from index_help.
constexpr const char* kPage8Note[] = {
    "Note: ",
    "The PS-VIEW command needs the GhostScript program, and PKUNZIP is an ",
    "outside program: both must be found on the path of the operating system. ",
};

}  // namespace

// The pager may end the module at any of these calls, so nothing that must happen may be placed
// after them. kMore marks a page with another behind it, and kLast must stay with the final one.
void index_help() {
  rt::pager_start();
  rt::pager_page(kPage1, rt::PageEnd::kMore);
  rt::pager_page(kPage2, rt::PageEnd::kMore);
  rt::pager_page(kPage3, rt::PageEnd::kMore);
  rt::pager_page(kPage4, rt::PageEnd::kMore);
  rt::pager_page(kPage5, rt::PageEnd::kMore);
  rt::pager_page(kPage6, rt::PageEnd::kMore);
  rt::pager_page(kPage7, rt::PageEnd::kMore);
  // The last page is 8 blank lines, the 3 lines of the note and 6 more blank lines, 17 in all. A
  // longer note needs fewer blank lines to keep that height. As it is written by single lines, it
  // has to be closed with pager_page_end.
  for (int i = 0; i < 8; ++i) rt::pager_line(" ");
  for (const char* line : kPage8Note) rt::pager_line(line);
  for (int i = 0; i < 6; ++i) rt::pager_line(" ");
  rt::pager_page_end(rt::PageEnd::kLast);
}

}  // namespace idx
