#include "single_order.h"

#include "marked_line.h"

namespace garments {

SingleOrder::SingleOrder(const GarmentTables& tables, console::OutputWriter& out)
    : tables_(tables),
      out_(out),
      dressingOrder_(tables.garmentNames.size(), 0),
      visited_(tables.garmentNames.size(), false) {}

void SingleOrder::write() {
  for (int g = 0; g < tables_.garmentCount(); ++g) visitGarment(g);
  for (int i = 0; i < orderLength_; ++i) {
    out_.write(tables_.garmentNames[static_cast<std::size_t>(dressingOrder_[i])]);
    out_.put(' ');
  }
  out_.write(kLineMarker);
}

void SingleOrder::visitGarment(int garment) {
  std::size_t g = static_cast<std::size_t>(garment);
  bool visitedBefore = visited_[g];
  out_.write("    gen.single.seq.:");
  out_.writeInt(garment);
  out_.put(':');
  out_.write(tables_.garmentNames[g]);
  out_.write(" visited: ");
  writeMarkedLine(out_, visitedBefore ? "TRUE" : "FALSE");
  if (visitedBefore) return;
  visited_[g] = true;
  // A garment on a cycle is met again while its own visit is under way; the
  // flag stops the recursion there, so the depth stays at most N + 1.
  for (int predecessor : tables_.predecessors[g]) visitGarment(predecessor);
  dressingOrder_[static_cast<std::size_t>(orderLength_++)] = garment;
}

}  // namespace garments
