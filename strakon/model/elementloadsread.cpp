#include <memory>
#include <string>

#include "strakon/base/messages.h"
#include "strakon/model/elem.h"
#include "strakon/model/inputwords.h"
#include "strakon/model/loadtype.h"
#include "strakon/model/project.h"
#include "strakon/model/supportwords.h"

namespace strakon {

namespace {

void AppendToList(ElementLoadList& list, int32_t number, std::unique_ptr<LoadType> load)
{
  LoadType* first = list.Get(number);
  if (!first) {
    list.Put(number, std::move(load));
    return;
  }
  while (first->Next)
    first = first->Next;
  first->Next = load.release();
}

}  // namespace

// The lines of an element-load block, one loaded element per line, up to a
// word that is no number.
void Project::ReadElementLoads(std::istream& is, const std::string& keyword, bool dynamic)
{
  const int index = dynamic ? DynamicLoadIndex(keyword) : ElementLoadIndex(keyword);
  if (index < 0)
    FatalMessage("Unknown key name=", keyword, "\n");
  ElementLoadList& list = dynamic ? DynamicLoads : StaticLoads;
  // Harmonic values start at zero in each block and carry over from line to
  // line, as in the dynamic nodal loads.
  TimeFunction function;
  std::string line;
  for (;;) {
    int32_t number = 0;
    if (!ReadListNumber(is, number))
      return;
    const Elem* elem = GiveElem(number);
    if (!elem)
      FatalMessage("error: trying to assign load to element number ", number, " and it does not exist\n");
    std::unique_ptr<LoadType> load =
        dynamic ? NewDynamicLoad(index, GravityDirection) : NewElementLoad(index, GravityDirection);
    ReadLine(is, line);
    if (dynamic)
      load->Function = std::make_unique<TimeFunction>(function);
    load->ReadYourLoad(number, ProblemType, line, *this, elem->GiveElemType(), elem->GiveMaterial(Materials));
    if (dynamic)
      function = *load->Function;
    AppendToList(list, number, std::move(load));
  }
}

}  // namespace strakon
