// Results, restart file, force and motion records and the final files.
#include <cerrno>
#include <iomanip>
#include <iostream>
#include <limits>
#include <sstream>

#include "fluvane/domain/model/outputfiles.h"
#include "fluvane/driver/problem.h"
#include "fluvane/functions/runstate.h"
#include "ground/base/clock.h"
#include "ground/base/error.h"
#include "ground/base/writefailure.h"
#include "ground/base/outputfile.h"
#include "postfile/postinterface.h"

namespace fluvane {

namespace {

// The post library buffers results and keeps its own error number, so the message takes that one
// and not errno.
void FlushResults(const std::string& name)
{
  if (postfile::PostFlushResultFile() != 0)
    FatalError(WriteFailure(name + ".res", postfile::PostResultWriteError()));
}

// The file from scratch with the text, renamed into place when complete; a
// failed write, close or rename is fatal.
void CommitOrFail(const std::string& name, const std::string& text)
{
  if (!CommitFile(name, [&](std::ostream& out) { out << text; }))
    FatalError(WriteFailure(name, errno));
}

}  // namespace

void Problem::WriteInitialResults()
{
  TimeTable timer("Printing Results");
  if (Fluid) {
    Fluid->WriteInitialData(std::cout);
    Fluid->WriteResults(std::cout);
  }
  if (Solid) {
    Solid->WriteInitialData(std::cout);
    Solid->WriteResults(std::cout);
  }
  Total->WriteInitialData(std::cout);
  FlushResults(Name);
}

void Problem::WriteResults()
{
  TimeTable timer("Printing Results");
  const RunState& run = State;
  // The step must be a multiple of OutPut_Step or the last one, and not lie before OutPut_Start.
  // With OutPut_Step 10, 25 steps and OutPut_Start 15, results come at steps 20 and 25; step 10 is
  // a multiple but too early.
  const bool output = (run.step == run.numberOfSteps || run.step % OutPut_Step == 0) && run.step >= OutPut_Start;
  if (output) {
    if (Fluid)
      Fluid->WriteResults(std::cout);
    if (Solid)
      Solid->WriteResults(std::cout);
    Total->WriteResults(std::cout);
    // The restart is rewritten at output steps only, so a continued run repeats the steps computed
    // since the last of them.
    WriteRestart();
    FlushResults(Name);
    Message("Results written successfully !");
  }
  // Outside the start-up phase the records are appended on every call, whatever OutPut_Step says.
  if (run.startUpFlag == 0)
    WriteForcesAndMotion();
}

void Problem::WriteRestart()
{
  const RunState& run = State;
  std::ostringstream text;
  // The blocks stand in the order in which ReadRestartHeader and ReadDomains read them back:
  // header, Fluid, Solid, EndProblem. A change here needs the same change there.
  text << "Problem;\n";
  // The time with every digit, so that a restart continues at it exactly.
  text << "Current_Step = " << run.step
       << " ,\tTotal_Time = " << std::setprecision(std::numeric_limits<double>::max_digits10) << run.time << ";\n";
  // Back to the stream's default of six digits, so that the full precision of the time does not
  // carry over into the domains' numbers.
  text << std::setprecision(6);
  if (Fluid)
    Fluid->WriteRestart(text, "Fluid");
  if (Solid)
    Solid->WriteRestart(text, "Solid");
  text << "EndProblem;\n";
  CommitOrFail(Name + ".rst", text.str());
}

void Problem::WriteForcesAndMotion()
{
  const RunState& run = State;
  struct Record {
    double time;
    void (FluidDomain::*write)(std::ostream&);
  };
  // Forces are stamped with the previous output time and motion with the current one. The order
  // must match kRecordExtensions, since k indexes both.
  const Record records[2] = {{run.previousOutputTime, &FluidDomain::WriteForces},
                             {run.outputTime, &FluidDomain::WriteMotion}};
  for (int k = 0; k < 2; ++k) {
    const Record& r = records[k];
    const char* extension = kRecordExtensions[k];
    OutputFile record;
    if (recordFileOff_[k] || !record.Open(Name + extension, OutputFile::Mode::Append)) {
      if (!recordFileWarned_)
        Warning(0, "Cannot open file ", Name, extension, ": force and motion records are not written");
      recordFileWarned_ = true;
      continue;
    }
    std::ostream& file = record.Out();
    if (Verbosity() < 2) {
      file << "\n" << r.time << "\t";
      if (Fluid)
        (Fluid.get()->*r.write)(file);
      // The solid adds to the motion record only. A member pointer of FluidDomain can be applied
      // to it because SolidDomain derives from that class.
      if (Solid && r.write == &FluidDomain::WriteMotion)
        (Solid.get()->*r.write)(file);
    }
    if (!record.Commit())
      FatalError(WriteFailure(Name + extension, errno));
  }
}

void Problem::WriteFinalFiles()
{
  TimeTable timer("Printing Results");
  // Cleared before the close, so that the destructor does not close the post file a second time.
  resultFileOpen_ = false;
  if (postfile::PostCloseResultFile() != 0)
    FatalError(WriteFailure(Name + ".res", postfile::PostResultWriteError()));
  // The post library writes through its own duplicate of this file's descriptor, so it has to be
  // closed, with its last output written, before the file is committed.
  if (!resultFile_.Commit())
    FatalError(WriteFailure(Name + ".res", errno));
  if (Fluid) {
    std::ostringstream result, mesh;
    Fluid->WriteForStrakon(result, mesh);
    WriteCheckedFile(Name + ".skon.res", [&](std::ostream& out) { out << result.str(); });
    WriteCheckedFile(Name + ".skon.msh", [&](std::ostream& out) { out << mesh.str(); });
  }
  // Without a fluid the text stays empty and an empty ".bgm" is written.
  if (State.backgroundMeshType != 0) {
    std::ostringstream mesh;
    if (Fluid)
      Fluid->CalcBackgroundMesh(mesh);
    WriteCheckedFile(Name + ".bgm", [&](std::ostream& out) { out << mesh.str(); });
  }
  if (Fluid) {
    std::ostringstream sat;
    Fluid->WriteSinkAndTrim(sat);
    WriteCheckedFile(Name + ".sat", [&](std::ostream& out) { out << sat.str(); });
  }
}

}  // namespace fluvane
