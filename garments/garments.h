// One run of the garments program: the input heading, the names line and the
// pair lines read and echoed into the tables, the output heading, and then
// the dressing-order modes that the first command-line argument selects.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "garment_tables.h"
#include "line_reader.h"
#include "output_writer.h"

namespace garments {

class Garments {
 public:
  Garments(console::LineReader& in, console::OutputWriter& out) : in_(in), out_(out) {}

  /// The whole run. `firstArgument` is absent when there is no argument at
  /// all; an empty argument is an argument and selects no mode.
  /// Throws console::UnhandledError on a pair line naming an unknown garment.
  void run(std::optional<std::string_view> firstArgument);

  /// Writes the input heading, reads and echoes the input, fills the tables
  /// and writes the output heading; returns the tables.
  /// Throws console::UnhandledError on a pair line naming an unknown garment.
  const GarmentTables& readInput();

 private:
  void readNamesLine();
  void readPairLines();
  /// The number of the garment called `name`; stops the run if there is none.
  int garmentOrStop(std::string_view name) const;

  console::LineReader& in_;
  console::OutputWriter& out_;
  GarmentTables tables_;
  std::string line_;
};

}  // namespace garments
