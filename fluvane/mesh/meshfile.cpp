/*
 * Parses node lists and lists of nodal vectors from text streams. One templated loop serves both:
 * it skips separators, lets a reader fill a new item from one line, applies a finishing step and
 * enters the item under its index. The node readers differ only in the scaling function they hand
 * down. A list ends where no index can be read, and the stream is left usable there, so a caller
 * can go on with the words that follow.
 */
#include "fluvane/mesh/meshfile.h"

#include <cctype>
#include <limits>
#include <memory>
#include <new>

#include "fluvane/input/input.h"
#include "ground/base/error.h"

namespace fluvane {

namespace {

void SkipLine(std::istream& stream)
{
  stream.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
}

std::string Lower(std::string word)
{
  for (char& c : word)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word;
}

template <class T>
std::unique_ptr<T> NewItem(int count)
{
  std::unique_ptr<T> item(new (std::nothrow) T(static_cast<std::uint32_t>(count)));
  if (!item)
    FatalError("No more memory available.");
  return item;
}

// Index and values of one nodal-vector line; 0 when no index can be read.
int ReadVectorLine(std::istream& stream, ReaVec& values, int& index)
{
  // The failed extraction sets the fail bit. Clearing it lets the caller read the word that ended
  // the list.
  if (!(stream >> index)) {
    stream.clear();
    return 0;
  }
  // The length of values, fixed when the item was made, decides how many numbers the line must
  // hold.
  for (double& x : values) {
    if (!(stream >> x))
      FatalError("Wrong values given for node ", index);
  }
  SkipLine(stream);
  return 1;
}

// The common loop of the node-list readers. read(item, index) reads one
// line and gives 0 at the end of the list; finish(item) scales it.
template <class T, class Reader, class Finisher>
void ReadList(std::istream& stream, Plex<T>& list, int count, Reader read, Finisher finish)
{
  int c = 0;
  for (;;) {
    SkipSeparators(stream);
    // The item exists before it is known whether another line follows; at the end of the list the
    // unique_ptr frees the unused one.
    std::unique_ptr<T> item = NewItem<T>(count);
    int index = 0;
    if (!read(*item, index))
      break;
    finish(*item);
    ++c;
    // Requiring the index to equal the running count rejects gaps, repeats and a wrong start
    // alike: 1, 2, 4 stops at the third line and reports 3.
    if (index != c)
      FatalError("Nodes must have consecutive indexes. See index ", c);
    list.Put(index, item.get());
    // Released only after Put has entered the pointer, so the item has an owner at each moment.
    item.release();
  }
  // Catches entries present beforehand beyond the new ones: with index 5 filled and two lines
  // read, Last() is 5, not 2.
  if (c > 0 && list.Last() != c)
    FatalError("error: list of nodes does not contain all numbers\n");
  // An empty text is accepted when the list already holds items.
  if (c == 0 && list.Count() == 0)
    FatalError("error: list of nodes does not contain any node\n");
}

template <class Scale>
void ReadNodeLines(std::istream& stream, Plex<Node>& list, int count, Scale scale)
{
  ReadList(
      stream, list, count,
      [&stream](Node& node, int& index) {
        if (!node.Read(stream))
          return 0;
        index = node.number[0];
        return 1;
      },
      [&scale](Node& node) {
        for (double& x : node)
          x = scale(x);
      });
}

}  // namespace

void FindWord(std::istream& stream, const std::string& word)
{
  std::string read;
  while (stream >> read) {
    if (Lower(read).find(word) != std::string::npos)
      return;
  }
  FatalError("can't find word ***" + word + "*** in input file\n");
}

void SkipToDigit(std::istream& stream)
{
  for (int c = stream.get(); c != std::char_traits<char>::eof(); c = stream.get()) {
    if (std::isdigit(c)) {
      stream.unget();
      return;
    }
  }
  FatalError("end of file and no digit found\n");
}

int ReadElemType(std::istream& stream)
{
  std::string word;
  stream >> word;
  word = Lower(word);
  // The first letter decides, except for t, where the second separates triangle (tr) from
  // tetrahedron (te). An empty word becomes '\0' and reaches the default.
  switch (word.empty() ? '\0' : word[0]) {
    case 'h':
      return 5;
    case 'l':
      return 1;
    case 'q':
      return 3;
    case 'p':
      return 6;
    case 't':
      if (word.size() > 1 && word[1] == 'r')
        return 2;
      if (word.size() > 1 && word[1] == 'e')
        return 4;
      return 6;
    default:
      FatalError("ElemType must be: Linear,Triangle,Quadrilateral, Tetrahedra, Hexahedra or Prisma\n");
  }
}

void SkipSeparators(std::istream& stream)
{
  for (int c = stream.get(); c != std::char_traits<char>::eof(); c = stream.get()) {
    if (c == '#') {
      SkipLine(stream);
    } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ':' && c != '=') {
      // Put back so that the next extraction sees the whole number, including a sign.
      stream.unget();
      return;
    }
  }
  // Running out of characters sets the eof and fail bits; they are cleared so that both ways out
  // leave a usable stream.
  stream.clear();
}

void ReadNodes(std::istream& stream, Plex<Node>& list, double factor, int count)
{
  ReadNodeLines(stream, list, count, [factor](double x) { return x * factor; });
}

void ReadNodesConverted(std::istream& stream, Plex<Node>& list, const UnitConversion& conversion, int count)
{
  ReadNodeLines(stream, list, count, [&conversion](double x) { return conversion.Apply(x); });
}

void ReadDataNodes(Input& input, Plex<Node>& list, const UnitConversion& conversion, int count)
{
  ReadNodesConverted(input.GiveStream(), list, conversion, count);
}

void ReadNodalVectors(std::istream& stream, Plex<ReaVec>& list, int count)
{
  ReadList(
      stream, list, count, [&stream](ReaVec& values, int& index) { return ReadVectorLine(stream, values, index); },
      [](ReaVec&) {});
}

}  // namespace fluvane
