#!/bin/sh
# Counts, under gdb, what one cutting job does to the drawing between the
# dialog's making of its cut copy and the start of the stream: documents
# parsed (DocumentReader::finishLoading ends every openFile and loadFromText),
# element trees written as text (a CSVGElement::writeXml at indent 0, the
# root of every writer), drawings copied in memory instead
# (DocumentReader::copyDrawing), option argument lists built and parsed
# (HpglOptions::buildArguments, HpglOptions::fromParser). The
# windows are DlgPlot's constructor up to startAreaWorker (the cut copy) and
# do_plot up to on_plot (the job); the preview, the area worker and the cut
# log after the stream are outside them.
#
# usage: scripts/count-cut-road.sh [BUILD] [GTEST_FILTER]
#   default: build, the whole-drawing job and the segmented job (three
#   segments) of the dialog tests.
set -eu
BUILD=${1:-build}
FILTER=${2:-PlotDialog.JobOverASerialLineWithCutLog:PlotDialog.SegmentedJobIsTheSegmentsInOrder}
BINARY=$BUILD/tests/plot_dialog/plot_dialog_tests
COMMANDS=$(mktemp)
trap 'rm -f "$COMMANDS"' EXIT
cat >"$COMMANDS" <<'GDB'
set pagination off
set breakpoint pending on
set print thread-events off
set startup-with-shell off
handle SIGPIPE nostop noprint pass
set $parsed = 0
set $written = 0
set $copied = 0
set $built = 0
set $optparsed = 0
define report
  printf "%s: documents parsed %d, element trees written %d, drawings copied in memory %d, option lists built %d, option lists parsed %d\n", $arg0, $parsed, $written, $copied, $built, $optparsed
  set $parsed = 0
  set $written = 0
  set $copied = 0
  set $built = 0
  set $optparsed = 0
end
break DocumentReader::finishLoading
commands
  silent
  set $parsed = $parsed + 1
  continue
end
break CSVGElement::writeXml if indent == 0
commands
  silent
  set $written = $written + 1
  continue
end
break HpglOptions::fromParser
commands
  silent
  set $optparsed = $optparsed + 1
  continue
end
break HpglOptions::buildArguments
commands
  silent
  set $built = $built + 1
  continue
end
break DocumentReader::copyDrawing
commands
  silent
  set $copied = $copied + 1
  continue
end
disable 1 2 3 4 5
break DlgPlot::DlgPlot
commands
  silent
  enable 1 2 3 4 5
  continue
end
break DlgPlot::startAreaWorker
commands
  silent
  disable 1 2 3 4 5
  report "cut copy (dialog built)"
  continue
end
break DlgPlot::do_plot
commands
  silent
  enable 1 2 3 4 5
  continue
end
break DlgPlot::on_plot
commands
  silent
  disable 1 2 3 4 5
  report "job (Plot clicked to stream)"
  continue
end
GDB
gdb -q -batch -x "$COMMANDS" -ex run --args "$BINARY" --gtest_filter="$FILTER" 2>&1 |
  grep -E '^(cut copy|job) |^\[ +(RUN|OK|FAILED) +\]'
