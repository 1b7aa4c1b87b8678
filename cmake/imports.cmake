# orv_check_imports(target [console]): a CTest check that the shipped program
# is a PE32 image whose every import is on the reviewed Windows XP SP3 list.
find_program(ORV_OBJDUMP NAMES i686-w64-mingw32-objdump REQUIRED)
function(orv_check_imports target)
  set(kind gui)
  if(ARGC GREATER 1)
    set(kind ${ARGV1})
  endif()
  add_test(NAME imports_${target}
           COMMAND ${CMAKE_SOURCE_DIR}/cmake/check-imports.sh ${ORV_OBJDUMP} $<TARGET_FILE:${target}>
                   ${CMAKE_SOURCE_DIR}/cmake/xp-imports.txt ${kind})
endfunction()
