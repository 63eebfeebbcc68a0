# The benchmark given a PDX package without the somersault layers: it says so, as for a missing
# file, measures the rest and ends with status 0.
#   cmake -DBENCH=<pdu_decode_bench> -DPYTHON=<python3> -DSOURCE=<an ODX file> -DWORK=<folder> -P other_package.cmake
# The package is zipped by Python: the package reader's consistency check refuses cmake's zip.
if(NOT EXISTS "${SOURCE}")
  message("SKIPPED: test data absent: ${SOURCE}")
  return()
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
get_filename_component(member "${SOURCE}" NAME)
file(COPY "${SOURCE}" DESTINATION "${WORK}")
file(WRITE "${WORK}/index.xml" "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CATALOG F-DTD-VERSION=\"ODX-2.2.0\"><SHORT-NAME>other</SHORT-NAME><ABLOCKS><ABLOCK UPD=\"UNCHANGED\"><SHORT-NAME>data</SHORT-NAME><FILES><FILE>${member}</FILE></FILES></ABLOCK></ABLOCKS></CATALOG>\n")
execute_process(COMMAND "${PYTHON}" -c
                "import sys, zipfile\nwith zipfile.ZipFile('other.pdx', 'w', zipfile.ZIP_DEFLATED) as z:\n    for f in sys.argv[1:]: z.write(f)"
                index.xml "${member}" WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE zipped)
if(NOT zipped EQUAL 0)
  message(FATAL_ERROR "the package could not be made")
endif()
execute_process(COMMAND "${BENCH}" "${WORK}/other.pdx" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE "${WORK}")
message("${out}${err}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pdu_decode_bench ended with ${status}")
endif()
if(NOT out MATCHES "report_status: no somersault.pdx at ")
  message(FATAL_ERROR "pdu_decode_bench did not say that the package has no somersault data")
endif()
