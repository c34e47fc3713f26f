/*
 * Reads and echoes the whole input into the tables before a mode computes any order from them. The
 * names line comes first, because pair lines are resolved to garment numbers against it. An
 * unknown name throws, so neither the output heading nor a mode follows.
 */
#include "garments.h"

#include "all_orders.h"
#include "error_report.h"
#include "marked_line.h"
#include "single_order.h"

namespace garments {

void Garments::run(std::optional<std::string_view> firstArgument) {
  readInput();
  if (!firstArgument) {
    SingleOrder(tables_, out_).write();
    writeMarkedLine(out_, "");
    AllOrders(tables_, out_).write();
  } else if (*firstArgument == "--only-one") {
    SingleOrder(tables_, out_).write();
  } else if (*firstArgument == "--all") {
    AllOrders(tables_, out_).write();
  }
}

const GarmentTables& Garments::readInput() {
  writeMarkedLine(out_, "==== Eingabe ====");
  readNamesLine();
  readPairLines();
  out_.endLine();
  writeMarkedLine(out_, "==== Ausgabe ====");
  return tables_;
}

void Garments::readNamesLine() {
  in_.dropByteOrderMark();
  in_.readLine(line_);
  // The appended blank ends the last name; a line at full length has no room
  // for it.
  if (line_.size() < console::LineReader::kMaxLine) line_.push_back(' ');
  writeMarkedLine(out_, line_);
  // This also sizes the precedence rows, so it must precede any addPair.
  tables_.setNames(line_);
}

void Garments::readPairLines() {
  for (;;) {
    in_.readLine(line_);
    // Only an empty line ends the pairs; a single blank is looked up as two empty names.
    if (line_.empty()) return;
    writeMarkedLine(out_, line_);
    // The names are views into line_, valid only until the next readLine.
    PairNames names = splitPairLine(line_);
    int first = garmentOrStop(names.first);
    int second = garmentOrStop(names.second);
    tables_.addPair(first, second);
  }
}

int Garments::garmentOrStop(std::string_view name) const {
  int garment = tables_.findGarment(name);
  if (garment < 0) throw console::UnhandledError("Exception", "Invalid Garment at line start");
  return garment;
}

}  // namespace garments
