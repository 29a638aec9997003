// The stage tool's text format (".stages"): parsed and compiled into a set, and
// the set written back as text, as "zubroll-stage compile" and "text" do.
#include <string>

#include "fuzz_zubroll.h"
#include "zubroll/stages/StageText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::zubroll_env();
  zubroll::TStageText text;
  std::string error;
  if (!zubroll::ParseStageText(std::string(reinterpret_cast<const char*>(data), size), text, error)) return 0;
  if (auto set = zubroll::BuildStageFile(text)) zubroll::StageFileToText(*set);
  return 0;
}
