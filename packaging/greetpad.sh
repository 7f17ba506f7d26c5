# GREETPAD at login: copy to /etc/profile.d/ (all users) or append to
# ~/.profile (one user). It runs only for interactive logins on a terminal,
# from the directory that holds the site's data files, in a subshell so the
# login shell's directory stays as it was. Choose the program in GREETPAD.
case $- in *i*) ;; *) return 0 2>/dev/null || exit 0 ;; esac
if [ -t 0 ] && [ -t 1 ] && command -v greetpad-quote >/dev/null 2>&1; then
    ( cd /usr/share/greetpad && greetpad-quote )
fi
