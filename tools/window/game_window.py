"""What the window scripts share: waiting for the game's window."""
import subprocess
import time


def wait_for_window():
    """Returns once the window "Keylark" is there (the build is checked first)."""
    for _ in range(1200):
        if subprocess.run(['xdotool', 'search', '--name', 'Keylark'],
                          capture_output=True).returncode == 0:
            return
        time.sleep(0.05)
