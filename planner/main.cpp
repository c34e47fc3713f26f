// planner: reads an income and a price list on standard input and prints a
// month-by-month plan of what to sell and buy until everything is owned.
#include <unistd.h>

#include "error_report.h"
#include "line_reader.h"
#include "output_writer.h"
#include "planner.h"

int main() {
  console::OutputWriter out(STDOUT_FILENO);
  return console::runProgram("planner", out, [&] {
    console::LineReader in(STDIN_FILENO, &out);
    planner::runPlanner(in, out);
  });
}
