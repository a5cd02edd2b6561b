# The sample's files become one-asset bundles staged in one folder as <folder>/<stem>.bundle,
# whatever their extension or the source folder they come from. Two files that map to one
# staged bundle (the names compare ignoring ASCII case, as the catalogue finds them) would
# leave only the one bundled last: the configure step stops instead, naming both.

# quillon_claim_staged_bundle(<set> <staged name> <file>): claims the name in the set of
# staged bundles called <set>; stops with an error when another file holds it.
function(quillon_claim_staged_bundle set name file)
  string(TOLOWER "${name}" key)
  get_property(claimed GLOBAL PROPERTY "quillon_staged_${set}_${key}")
  if(claimed)
    message(FATAL_ERROR "The sample files ${claimed} and ${file} would both be staged as ${name}.bundle; "
                        "rename one of them")
  endif()
  set_property(GLOBAL PROPERTY "quillon_staged_${set}_${key}" "${file}")
endfunction()
