#!/bin/sh
# Installs, uses, upgrades and removes the Windows Installer package under
# Wine, each scenario in a fresh prefix of its own.
#
#   msi_test.sh --wine-run WINE_RUN --helper HOST_HELPER --probe PACKAGE_PROBE
#       --script-host-test SCRIPT_HOST_TEST --scripts SCRIPTS_DIR
#       --linux-orzu ORZU --msi PACKAGE --newer-msi PACKAGE
#       --version V --newer-version V --upgrade-code {CODE} --msiinfo MSIINFO
#       --dll64 DLL --dll32 DLL --demo DICTIONARY --own-dictionary DICTIONARY
#       --icon ICON --contact TEXT --help-link URL --about-link URL
#       --reference FILE --work DIR SCENARIO
#
# SCENARIO is one of
#   registration_reference  both DLLs copied to where the package puts them
#                           and registered with regsvr32 of their bitness;
#                           the class registration left in the registry is
#                           written to the reference FILE
#   install_upgrade         msiexec /i: the class registration equals the
#                           reference, the files are in place and the machine
#                           environment variable VELMORAORZU_DB_PATH names the
#                           demo dictionary; a 64-bit VBScript and a 32-bit
#                           JScript host started afterwards get the Linux
#                           `orzu`'s answers on it; then the newer package
#                           installs over it as the one remaining product and
#                           keeps the variable, the older one is refused, and
#                           msiexec /x leaves no key, no variable and no file
#   dictionary_property     msiexec /i DICTIONARY=<own dictionary>: the
#                           variable names that file, both hosts get the
#                           `orzu` answers on it; an upgrade without the
#                           property keeps it; DICTIONARY= with REINSTALL=ALL
#                           changes it; a value the package cannot keep (not
#                           a plain string) stops a repair with the package's
#                           message; msiexec /x leaves no key and no variable,
#                           and the file itself alone
#   install_folder          msiexec /i INSTALLFOLDER=... INSTALLFOLDER32=...
#                           (folders with spaces, outside Program Files): the
#                           files and both views' InprocServer32 are there;
#                           the Add/Remove Programs entry's fields (name,
#                           version, publisher, contact, links, location) and
#                           its icon; the newer package, given no folder,
#                           keeps both; msiexec /x leaves no file, no key, no
#                           entry and no record of the folders
# HOST_HELPER (automation_host_helper) starts the 64-bit programs of
# system32; PACKAGE_PROBE prints registry trees and installed products.
# The prefix is WORK/prefix; it is removed when the scenario succeeds.
# Exit status 0 when everything holds, 1 otherwise, 77 (skipped) when all
# held but no Linux `orzu` was given to compare the answers with.
set -eu

linux_orzu=""
while [ $# -gt 1 ]; do
  case "$1" in
    --wine-run) wine_run=$2 ;;
    --helper) helper=$2 ;;
    --probe) probe=$2 ;;
    --script-host-test) script_host_test=$2 ;;
    --scripts) scripts=$2 ;;
    --linux-orzu) linux_orzu=$2 ;;
    --msi) msi=$2 ;;
    --newer-msi) newer_msi=$2 ;;
    --version) version=$2 ;;
    --newer-version) newer_version=$2 ;;
    --upgrade-code) upgrade_code=$2 ;;
    --msiinfo) msiinfo=$2 ;;
    --dll64) dll64=$2 ;;
    --dll32) dll32=$2 ;;
    --demo) demo=$2 ;;
    --own-dictionary) own_dictionary=$2 ;;
    --reference) reference=$2 ;;
    --icon) icon=$2 ;;
    --contact) contact=$2 ;;
    --help-link) help_link=$2 ;;
    --about-link) about_link=$2 ;;
    --work) work=$2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
scenario=${1:?scenario missing}

folder64='C:\Program Files\Velmora ORZU'
folder32='C:\Program Files (x86)\Velmora ORZU'
demo_installed="$folder64"'\Dictionary\orzu'
class_id='{3B7683D7-1294-4664-A582-72B2792EC82E}'
downgrade_message='A newer version of Velmora ORZU is already installed. Uninstall it first to install this older version.'

prefix="$work/prefix"
failed=0
compared=1

fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# Wine's drive Z: is the Unix root.
windows_path() { printf 'Z:%s' "$1" | tr '/' '\\'; }
# The Unix path of a C: path inside the prefix.
unix_path() { printf '%s/drive_c/%s' "$prefix" "$(printf '%s' "${1#C:\\}" | tr '\\' '/')"; }

stop_prefix() { WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true; }
trap stop_prefix EXIT

rm -rf "$work"
mkdir -p "$work"
started=$(date +%s)

# A 64-bit program of the prefix's system32, through the helper (Wine's own
# launcher would start the 32-bit form); its exit status.
run64() {
  "$wine_run" "$prefix" "$helper" run "$@"
}

# msiexec ARGUMENTS...: sets msiexec_status, logs to WORK/msiexec-N.log.
log_count=0
msiexec() {
  log_count=$((log_count + 1))
  msiexec_log="$work/msiexec-$log_count.log"
  msiexec_status=0
  run64 'C:\windows\system32\msiexec.exe' "$@" /qn '/l*v' "$(windows_path "$msiexec_log")" ||
    msiexec_status=$?
}

# The class registration as stored: the keys of the 64-bit view, and those
# of the 32-bit view by their stored names below Wow6432Node.
registration() {
  set --
  for root in HKLM HKCU; do
    for node in '' 'Wow6432Node\'; do
      set -- "$@" "$root\\Software\\Classes\\${node}CLSID\\$class_id" \
        "$root\\Software\\Classes\\${node}Velmora.ORZU" "$root\\Software\\Classes\\${node}Velmora.ORZU.1"
    done
  done
  "$wine_run" "$prefix" "$probe" registry "$@" | tr -d '\r'
}

# The machine environment, where the package sets VELMORAORZU_DB_PATH.
environment_key='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'

# The value line of the machine variable VELMORAORZU_DB_PATH; nothing when
# there is none.
dictionary_variable() {
  "$wine_run" "$prefix" "$probe" registry "$environment_key" | tr -d '\r' |
    grep '^    VELMORAORZU_DB_PATH ' || true
}

# The line that package_probe prints for a REG_SZ value NAME holding $2
# (with its terminating NUL).
string_value_line() {
  escaped=$(printf '%s' "$2" | sed 's/\\/\\\\/g')
  printf '    %s REG_SZ %d "%s\\u0000"\n' "$1" $(((${#2} + 1) * 2)) "$escaped"
}

# What dictionary_variable() prints when the variable holds $1.
expected_variable() { string_value_line VELMORAORZU_DB_PATH "$1"; }

# The versions of the installed products of the package's upgrade code.
product_versions() {
  "$wine_run" "$prefix" "$probe" products "$upgrade_code" | tr -d '\r' | cut -d' ' -f2
}

# Every file and folder below the two install folders.
installed_files() {
  (cd "$prefix/drive_c" &&
    find "Program Files/Velmora ORZU" "Program Files (x86)/Velmora ORZU" 2>/dev/null | sort) || true
}

check_equal() {
  what=$1 expected=$2 actual=$3
  if [ "$expected" != "$actual" ]; then
    fail "$what"
    printf '%s\n' "$expected" > "$work/expected.txt"
    printf '%s\n' "$actual" > "$work/actual.txt"
    diff -u "$work/expected.txt" "$work/actual.txt" >&2 || true
  fi
}

check_registration_is_reference() {
  check_equal "$1: the class registration differs from regsvr32's" "$(cat "$reference")" \
    "$(registration)"
}

check_nothing_left() {
  check_equal "uninstall left class keys" "" "$(registration)"
  check_equal "uninstall left the environment variable" "" "$(dictionary_variable)"
  check_equal "uninstall left files" "" "$(installed_files)"
  check_equal "uninstall left a product" "" "$(product_versions)"
}

# script_hosts DICTIONARY: the VBScript tests under the 64-bit cscript and the
# JScript tests under the 32-bit one, through the installed component, their
# answers compared with `orzu --db DICTIONARY`. Each host is a new process,
# started after the installation from the Unix side: Wine builds its
# environment afresh from the registry's machine environment, so it sees
# the variable as a process started on Windows after the installation's
# settings-change broadcast does. Nothing else leads the DLLs to a
# dictionary: none lies beside either.
script_hosts() {
  for host in 'vbs C:\windows\system32\cscript.exe' 'js C:\windows\syswow64\cscript.exe'; do
    language=${host%% *}
    status=0
    sh "$script_host_test" --wine-run "$wine_run" --prefix "$prefix" --helper "$helper" \
      --cscript "${host#* }" --language "$language" --scripts "$scripts" \
      --work "$work/script-host-$language" --database "$1" --linux-orzu "$linux_orzu" ||
      status=$?
    case "$status" in
      0) ;;
      77) compared=0 ;;
      *) fail "the $language host through the installed component" ;;
    esac
  done
}

install_or_stop() {
  msiexec /i "$@"
  if [ "$msiexec_status" -ne 0 ]; then
    fail "msiexec /i $* exited with $msiexec_status (log: $msiexec_log)"
    exit 1
  fi
}

case "$scenario" in
  registration_reference)
    "$wine_run" "$prefix" cmd.exe /c exit
    mkdir -p "$(unix_path "$folder64")" "$(unix_path "$folder32")"
    cp "$dll64" "$(unix_path "$folder64")/VelmoraOrzuCom.dll"
    cp "$dll32" "$(unix_path "$folder32")/VelmoraOrzuCom.dll"
    run64 'C:\windows\system32\regsvr32.exe' /s "$folder64\\VelmoraOrzuCom.dll" ||
      fail "the 64-bit regsvr32 failed"
    run64 'C:\windows\syswow64\regsvr32.exe' /s "$folder32\\VelmoraOrzuCom.dll" ||
      fail "the 32-bit regsvr32 failed"
    registration > "$reference.partial"
    # regsvr32 named each DLL as the server of its own view.
    for server in "CLSID=$folder64" "Wow6432Node\\CLSID=$folder32"; do
      grep -A1 -xF "HKLM Software\\Classes\\${server%%=*}\\$class_id\\InprocServer32" \
        "$reference.partial" |
        grep -qxF "$(string_value_line '(default)' "${server#*=}\\VelmoraOrzuCom.dll")" ||
        fail "regsvr32 did not register ${server#*=}\\VelmoraOrzuCom.dll"
    done
    [ "$failed" -eq 0 ] && mv "$reference.partial" "$reference"
    ;;

  install_upgrade)
    [ -f "$reference" ] || { echo "FAIL: no reference registration $reference" >&2; exit 1; }
    install_or_stop "$(windows_path "$msi")"
    check_registration_is_reference "install"
    check_equal "the environment variable after install" "$(expected_variable "$demo_installed")" \
      "$(dictionary_variable)"
    check_equal "the installed product" "$version" "$(product_versions)"
    expected_files=$(printf '%s\n' "Program Files (x86)/Velmora ORZU" \
      "Program Files (x86)/Velmora ORZU/VelmoraOrzuCom.dll" "Program Files/Velmora ORZU" \
      "Program Files/Velmora ORZU/Dictionary" "Program Files/Velmora ORZU/Dictionary/orzu" \
      "Program Files/Velmora ORZU/VelmoraOrzuCom.dll" | sort)
    check_equal "the installed files" "$expected_files" "$(installed_files)"
    for pair in "$dll64=$folder64\\VelmoraOrzuCom.dll" "$dll32=$folder32\\VelmoraOrzuCom.dll" \
      "$demo=$demo_installed"; do
      cmp -s "${pair%%=*}" "$(unix_path "${pair#*=}")" || fail "${pair#*=} is not ${pair%%=*}"
    done
    script_hosts "$demo"

    install_or_stop "$(windows_path "$newer_msi")"
    check_equal "the one product after the upgrade" "$newer_version" "$(product_versions)"
    check_registration_is_reference "upgrade"
    check_equal "the environment variable after the upgrade" \
      "$(expected_variable "$demo_installed")" "$(dictionary_variable)"
    check_equal "the files after the upgrade" "$expected_files" "$(installed_files)"

    msiexec /i "$(windows_path "$msi")"
    # 1603 (ERROR_INSTALL_FAILURE), of which an exit status keeps 1603 mod 256.
    [ "$msiexec_status" -eq $((1603 % 256)) ] ||
      fail "the downgrade exited with $msiexec_status, not 1603"
    # The package's launch condition refused it. Wine's msiexec logs no
    # launch-condition message, so the message is read from the package.
    grep -q '^Property(S): WIX_DOWNGRADE_DETECTED = {' "$msiexec_log" ||
      fail "the downgrade was not detected (log: $msiexec_log)"
    "$msiinfo" export "$msi" LaunchCondition | tr -d '\r' |
      grep -qxF "NOT WIX_DOWNGRADE_DETECTED$(printf '\t')$downgrade_message" ||
      fail "the package's downgrade message is not \"$downgrade_message\""
    check_equal "the product after the refused downgrade" "$newer_version" "$(product_versions)"
    check_registration_is_reference "refused downgrade"

    msiexec /x "$(windows_path "$newer_msi")"
    [ "$msiexec_status" -eq 0 ] || fail "msiexec /x exited with $msiexec_status"
    check_nothing_left
    ;;

  dictionary_property)
    own_windows=$(windows_path "$own_dictionary")
    install_or_stop "$(windows_path "$msi")" "DICTIONARY=$own_windows"
    check_equal "the environment variable after DICTIONARY=" "$(expected_variable "$own_windows")" \
      "$(dictionary_variable)"
    script_hosts "$own_dictionary"

    install_or_stop "$(windows_path "$newer_msi")"
    check_equal "the environment variable after an upgrade without DICTIONARY" \
      "$(expected_variable "$own_windows")" "$(dictionary_variable)"

    # A value that the package's registry search does not hand over as it
    # is cannot be kept: a repair without DICTIONARY stops at the launch
    # condition, changing nothing. On Windows that is an expandable string
    # (REG_EXPAND_SZ, given as "#%" and its text; Wine's search expands it
    # instead); on both, a plain string that starts with '#' (given with the
    # '#' doubled), which is what this test sets.
    run64 'C:\windows\system32\reg.exe' add "$environment_key" /v VELMORAORZU_DB_PATH \
      /t REG_SZ /d '#7' /f >/dev/null || fail "reg add of '#7' failed"
    unkept_variable=$(dictionary_variable)
    msiexec /i "$(windows_path "$newer_msi")" REINSTALL=ALL
    [ "$msiexec_status" -eq $((1603 % 256)) ] ||
      fail "a repair over '#7' exited with $msiexec_status, not 1603"
    grep -a '^Action start' "$msiexec_log" | tail -n 1 | grep -q ' LaunchConditions\.$' ||
      fail "the repair over '#7' did not stop at the launch conditions (log: $msiexec_log)"
    "$msiinfo" export "$msi" LaunchCondition | tr -d '\r' | cut -f1 |
      grep -qxF 'DICTIONARY OR NOT (RECORDED_DICTIONARY << "#") OR REMOVE~="ALL"' ||
      fail "the package has no launch condition for a value it cannot keep"
    check_equal "the variable after the refused repair" "$unkept_variable" \
      "$(dictionary_variable)"
    check_equal "the product after the refused repair" "$newer_version" "$(product_versions)"

    # The remedy, and the administrator's way to change the dictionary with
    # the package: DICTIONARY= with REINSTALL=ALL.
    install_or_stop "$(windows_path "$newer_msi")" "DICTIONARY=$demo_installed" REINSTALL=ALL
    check_equal "the environment variable after DICTIONARY= REINSTALL=ALL" \
      "$(expected_variable "$demo_installed")" "$(dictionary_variable)"

    msiexec /x "$(windows_path "$newer_msi")"
    [ "$msiexec_status" -eq 0 ] || fail "msiexec /x exited with $msiexec_status"
    check_nothing_left
    [ -f "$own_dictionary" ] || fail "uninstall removed the administrator's own dictionary"
    ;;

  install_folder)
    chosen64='C:\Apps\Velmora ORZU 64'
    chosen32='C:\Apps\Velmora ORZU 32'
    install_or_stop "$(windows_path "$msi")" "INSTALLFOLDER=$chosen64" "INSTALLFOLDER32=$chosen32"
    check_in_chosen_folders() {  # when
      for pair in "$dll64=$chosen64\VelmoraOrzuCom.dll" "$dll32=$chosen32\VelmoraOrzuCom.dll" \
        "$demo=$chosen64\Dictionary\orzu"; do
        cmp -s "${pair%%=*}" "$(unix_path "${pair#*=}")" || fail "$1: ${pair#*=} is not ${pair%%=*}"
      done
      check_equal "$1: nothing in the default folders" "" "$(installed_files)"
      for server in "CLSID=$chosen64" "Wow6432Node\\CLSID=$chosen32"; do
        check_equal "$1: InprocServer32 of ${server%%=*}" \
          "$(string_value_line '(default)' "${server#*=}\VelmoraOrzuCom.dll")" \
          "$("$wine_run" "$prefix" "$probe" registry \
               "HKLM\\Software\\Classes\\${server%%=*}\\$class_id\\InprocServer32" |
             tr -d '\r' | grep '^    (default) ' || true)"
      done
      check_equal "$1: the environment variable" "$(expected_variable "$chosen64\Dictionary\orzu")" \
        "$(dictionary_variable)"
    }
    check_in_chosen_folders "install"

    # The Add/Remove Programs entry, under the product code of the version.
    product_code=$("$msiinfo" export "$msi" Property | tr -d '\r' | sed -n 's/^ProductCode\t//p')
    uninstall_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product_code"
    entry=$("$wine_run" "$prefix" "$probe" registry "$uninstall_key" | tr -d '\r')
    for field in "DisplayName=Velmora ORZU" "DisplayVersion=$version" "Publisher=Velmora" \
      "Contact=$contact" "HelpLink=$help_link" "URLInfoAbout=$about_link" \
      "InstallLocation=$chosen64\\"; do
      case "$entry" in
        *"$(string_value_line "${field%%=*}" "${field#*=}")"*) ;;
        *) fail "the uninstall entry has no ${field%%=*} \"${field#*=}\": $entry" ;;
      esac
    done
    # Windows Installer keeps the product's icon for the entry.
    cmp -s "$icon" "$prefix/drive_c/windows/Installer/$product_code/VelmoraOrzu.ico" ||
      fail "the installed product has not the package's icon"

    install_or_stop "$(windows_path "$newer_msi")"
    check_equal "the one product after the upgrade" "$newer_version" "$(product_versions)"
    check_in_chosen_folders "upgrade without the folders"

    msiexec /x "$(windows_path "$newer_msi")"
    [ "$msiexec_status" -eq 0 ] || fail "msiexec /x exited with $msiexec_status"
    check_nothing_left
    check_equal "uninstall left files in the chosen folders" "" \
      "$(find "$(unix_path "$chosen64")" "$(unix_path "$chosen32")" 2>/dev/null || true)"
    newer_code=$("$msiinfo" export "$newer_msi" Property | tr -d '\r' | sed -n 's/^ProductCode\t//p')
    check_equal "uninstall left the uninstall entry or the recorded folders" "" \
      "$("$wine_run" "$prefix" "$probe" registry "${uninstall_key%\\*}\\$newer_code" \
           "$uninstall_key" 'HKLM\Software\Velmora' | tr -d '\r')"
    ;;

  *) echo "unknown scenario $scenario" >&2; exit 2 ;;
esac

echo "$scenario: $(($(date +%s) - started)) s"
if [ "$failed" -ne 0 ]; then exit 1; fi
stop_prefix
rm -rf "$prefix"
if [ "$compared" -eq 0 ]; then
  echo "SKIPPED: answers not compared; configure with -DORZU_LINUX_ORZU=<the Linux orzu command>"
  exit 77
fi
exit 0
