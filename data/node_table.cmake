# Writes the sample node table DOORINFO.DAT to NODE_TABLE: 250 records of 46
# bytes, nodes 1-4 on the standard ports, the rest empty.
string(REPEAT " " 40 blank_dir)
set(table "03F84 ${blank_dir}02F83 ${blank_dir}03E84 ${blank_dir}02E83 ${blank_dir}")
string(REPEAT "00000 ${blank_dir}" 246 rest)
file(WRITE ${NODE_TABLE} "${table}${rest}")
