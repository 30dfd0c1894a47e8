# Lays out the demo directory: configuration, node table, message library and
# title screens, ready for a local session.
file(MAKE_DIRECTORY ${DEMO_DIR})
if(NOT EXISTS ${DEMO_DIR}/RIDGE-C.CFG)
  configure_file(${DATA_DIR}/demo.cfg ${DEMO_DIR}/RIDGE-C.CFG COPYONLY)
endif()
if(NOT EXISTS ${DEMO_DIR}/DOORINFO.DAT)
  configure_file(${NODE_TABLE} ${DEMO_DIR}/DOORINFO.DAT COPYONLY)
endif()
foreach(f RIDGE-C.ANS RIDGE-C.ASC)
  configure_file(${DATA_DIR}/${f} ${DEMO_DIR}/${f} COPYONLY)
endforeach()
configure_file(${SLB_FILE} ${DEMO_DIR}/RIDGE-C.SLB COPYONLY)
