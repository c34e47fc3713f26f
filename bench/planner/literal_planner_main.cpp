// planner_literal: the planner with the plain month scan, which looks at
// every position every month. The benchmark times it against planner; it
// reads the same input and prints the same bytes.
#include <unistd.h>

#include "error_report.h"
#include "line_reader.h"
#include "literal_plan.h"
#include "output_writer.h"
#include "planner.h"

int main() {
  console::OutputWriter out(STDOUT_FILENO);
  return console::runProgram("planner_literal", out, [&] {
    console::LineReader in(STDIN_FILENO, &out);
    planner::PlannerState state;
    planner::readInput(state, in, out);
    planner::LiteralPlan plan(state.income, std::move(state.prices));
    while (plan.planMonth(out)) {
    }
  });
}
